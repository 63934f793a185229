// quillmere-convert run as a real process: its arguments, what it reads, what it
// writes on each stream, and how it ends.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

struct Finished {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // standard output
  std::string err;  // standard error
};

class CommandProcess {
 public:
  enum class ErrorStream { kPipe, kTerminal };  // standard error on a pipe or a pseudo-terminal

  // Starts program with args; its standard input stays open for Write until
  // CloseInput (or Wait).
  CommandProcess(const std::string& program, const std::vector<std::string>& args,
                 ErrorStream error_stream = ErrorStream::kPipe);
  CommandProcess(const CommandProcess&) = delete;
  CommandProcess& operator=(const CommandProcess&) = delete;
  ~CommandProcess();

  pid_t pid() const { return pid_; }
  bool Write(std::string_view bytes);
  void CloseInput();
  // The bytes written to standard input that the process has not read yet.
  std::size_t InputPending() const;
  // Waits until standard output holds at least bytes (false after a minute).
  bool WaitForOutput(std::size_t bytes);
  // Waits until ready says yes to standard error so far (false after a minute).
  bool WaitForError(const std::function<bool(const std::string&)>& ready);
  // The program, once it runs, has the file at path open (it converts it, or
  // waits for its lock).
  bool HasOpen(const std::string& path) const;
  void Signal(int number);
  // What the kernel counts of the process's input and output (/proc/PID/io):
  // "rchar", "wchar"; 0 once it has ended.
  std::uint64_t Io(std::string_view field) const;
  std::uint64_t BytesRead() const { return Io("rchar"); }
  std::uint64_t BytesWritten() const { return Io("wchar"); }
  // Polls state until it holds (false after a minute).
  static bool WaitUntil(const std::function<bool()>& state);
  Finished Wait();

 private:
  std::string program_;  // its path, links followed
  pid_t pid_ = -1;
  int input_ = -1;
  std::mutex out_mutex_;
  std::condition_variable out_grew_;
  std::string out_;  // guarded by out_mutex_ until Wait
  std::mutex err_mutex_;
  std::condition_variable err_grew_;
  std::string err_;
  std::thread out_reader_;
  std::thread err_reader_;
  bool waited_ = false;
  Finished finished_;
};

// The program built with the tests.
const std::string& ConvertProgram();

// Runs quillmere-convert with args and input on standard input, to its end.
Finished RunConvert(const std::vector<std::string>& args, std::string_view input = {});

// Runs any program (iconv, as the oracle) the same way.
Finished RunProgram(const std::string& program, const std::vector<std::string>& args,
                    std::string_view input = {});

}  // namespace test
