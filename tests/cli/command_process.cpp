/*
 * Starts a program with its three standard streams in the test's hands and collects all it writes.
 * The constructor forks and starts one thread for each output stream, which append to strings
 * under a mutex so that a test can wait for output while the program runs. Wait closes the input,
 * reaps the child and joins the threads before it hands the strings over. Draining both streams
 * all the time keeps the program from blocking on a full pipe while the test is still writing.
 */
#include "command_process.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace test {
namespace {

// Takes over fd and closes it at the end. The read itself is done without the lock, so a silent
// program does not keep the waiting test from looking at the text so far.
void ReadToEnd(int fd, std::string* into, std::mutex* mutex, std::condition_variable* grew) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a pseudo-terminal's master reads EIO once the child is gone
    const std::lock_guard lock(*mutex);
    into->append(buffer, static_cast<std::size_t>(got));
    grew->notify_all();
  }
  ::close(fd);
}

}  // namespace

CommandProcess::CommandProcess(const std::string& program, const std::vector<std::string>& args,
                               ErrorStream error_stream)
    : program_(std::filesystem::weakly_canonical(program).string()) {
  // A program that ends before reading all its input must not end the test.
  static const bool ignoring_broken_pipes = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)ignoring_broken_pipes;
  // Close-on-exec keeps these ends out of other programs the tests start. A stray copy of a
  // writing end would hold back the end of file that its reader waits for.
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
  if (error_stream == ErrorStream::kTerminal) {
    struct winsize size {};
    size.ws_col = 200;
    size.ws_row = 50;
    struct termios raw {};
    ::cfmakeraw(&raw);  // the bytes as written: no CR added before LF
    // The master goes to err[0] and the terminal side to err[1], the same reading and writing
    // places as a pipe's, so the code below serves both.
    if (::openpty(&err[0], &err[1], nullptr, &raw, &size) != 0) std::abort();
    ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
  } else if (::pipe2(err, O_CLOEXEC) != 0) {
    std::abort();
  }
  // Built before the fork, because a child of a process with threads should not allocate memory
  // before its exec. The pointers lead into args and program, which outlive the call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    if (error_stream == ErrorStream::kTerminal) ::setsid();
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // The test runner may ignore or block signals; the program starts as a shell starts it.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    // A blocked signal stays blocked across exec, so the mask is emptied as well.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(program.c_str(), argv.data());
    // Reached when exec fails. _exit skips the test's own exit handlers and buffers, and 127 is
    // what a shell reports for a command it cannot find.
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's ends were closed just above; with a writing end still open here, the readers would
  // never see the end.
  input_ = in[1];
  out_reader_ = std::thread(ReadToEnd, out[0], &out_, &out_mutex_, &out_grew_);
  err_reader_ = std::thread(ReadToEnd, err[0], &err_, &err_mutex_, &err_grew_);
}

CommandProcess::~CommandProcess() {
  // The threads must be joined before they are destroyed, so a program still running is killed
  // first.
  if (!waited_) {
    Signal(SIGKILL);
    Wait();
  }
}

// Blocks while the pipe is full. Once the program has closed its input, write fails, since SIGPIPE
// is ignored, and the result is false.
bool CommandProcess::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(input_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void CommandProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool CommandProcess::WaitForOutput(std::size_t bytes) {
  std::unique_lock lock(out_mutex_);
  return out_grew_.wait_for(lock, std::chrono::minutes(1), [&] { return out_.size() >= bytes; });
}

bool CommandProcess::WaitForError(const std::function<bool(const std::string&)>& ready) {
  std::unique_lock lock(err_mutex_);
  // ready runs with err_mutex_ held, so it must not call WaitForError itself.
  return err_grew_.wait_for(lock, std::chrono::minutes(1), [&] { return ready(err_); });
}

bool CommandProcess::HasOpen(const std::string& path) const {
  std::error_code error;
  // Before its exec the child holds the test's own descriptors.
  const std::string proc = "/proc/" + std::to_string(pid_);
  if (std::filesystem::read_symlink(proc + "/exe", error) != program_) return false;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
    // The kernel gives the resolved path of an open file, so path must be absolute and free of
    // links to match.
    if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
  }
  return false;
}

void CommandProcess::Signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

std::uint64_t CommandProcess::Io(std::string_view field) const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string name;
  std::uint64_t value = 0;
  while (io >> name >> value) {
    // The names in this file end in a colon: rchar: has six characters against the five of rchar,
    // and the length check keeps a mere prefix from matching.
    if (name.size() == field.size() + 1 && name.starts_with(field)) return value;
  }
  return 0;
}

std::size_t CommandProcess::InputPending() const {
  int pending = 0;
  // A pipe answers FIONREAD at either end with what its buffer holds.
  if (input_ < 0 || ::ioctl(input_, FIONREAD, &pending) != 0) return 0;
  return static_cast<std::size_t>(pending);
}

bool CommandProcess::WaitUntil(const std::function<bool()>& state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!state()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A second call returns the stored result. Closing the input comes before waitpid, since a program
// that reads to the end of its input would otherwise never exit. The strings are moved without a
// lock because both readers have been joined.
Finished CommandProcess::Wait() {
  if (waited_) return finished_;
  waited_ = true;
  CloseInput();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  out_reader_.join();
  err_reader_.join();
  // A program ended by SIGKILL, signal 9, gives 137.
  finished_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished_.out = std::move(out_);
  finished_.err = std::move(err_);
  return finished_;
}

const std::string& ConvertProgram() {
  static const std::string program = QUILLMERE_CONVERT;
  return program;
}

Finished RunProgram(const std::string& program, const std::vector<std::string>& args,
                    std::string_view input) {
  CommandProcess process(program, args);
  // The result is not looked at, as a program may rightly end without reading all its input.
  process.Write(input);  // the readers drain its output meanwhile
  return process.Wait();
}

Finished RunConvert(const std::vector<std::string>& args, std::string_view input) {
  return RunProgram(ConvertProgram(), args, input);
}

}  // namespace test
