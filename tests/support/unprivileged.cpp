/*
 * Runs body in a forked child, so that giving up root affects the child alone, and carries its
 * text back through a pipe. The parent reads until the child's end is closed and then collects the
 * exit status. Anything but a normal exit with 0 becomes a failure text, with what arrived
 * appended.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so done moves on by what was taken and the rest is
    // offered again.
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::string RunUnprivileged(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::string("pipe failed: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) return std::string("fork failed: ") + std::strerror(errno);
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string report;
    // The groups go before the user: after setuid the process no longer has the right to change
    // them.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
      report = std::string("cannot drop root: ") + std::strerror(errno);
    } else if (::geteuid() == 0 || ::getuid() == 0) {
      report = "still root";
    } else {
      report = body();
    }
    // Exit code 1 tells the parent that the report did not get through whole.
    _exit(WriteAll(pipe_fds[1], report) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the unprivileged child failed (wait status " + std::to_string(status) + ")" + report;
  }
  return report;
}

}  // namespace test
