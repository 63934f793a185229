/*
 * Forks a child that runs the tool with both output streams on one pipe, while the parent reads
 * that pipe to its end and then collects the exit status. The order matters: a child that has
 * filled the pipe blocks until someone reads, so waiting first could hang.
 */
#include "support/run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace test {

ToolResult RunTool(const std::vector<std::string>& argv) {
  ToolResult result;
  int pipe_fds[2];
  // O_CLOEXEC closes the original pipe ends at exec; the copies that dup2 puts on 1 and 2 stay
  // open.
  if (argv.empty() || ::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(pipe_fds[1], 1);
    ::dup2(pipe_fds[1], 2);
    const char* path = std::getenv("PATH");
    const std::string search = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    ::setenv("PATH", search.c_str(), 1);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(pipe_fds[1]);
  if (child < 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The child exits with 127 when execvp fails, so a tool that itself exits with 127 also counts
  // as not run.
  result.ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace test
