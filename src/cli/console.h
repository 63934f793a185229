// Standard error: whole lines from any thread, never mixed within a line, and
// the progress line, which is erased before a message and drawn again after it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace cli {

class Console {
 public:
  // quiet: nothing at all is written.
  explicit Console(bool quiet) : quiet_(quiet) {}

  // "quillmere-convert: " + message.
  void Error(std::string_view message);
  // "quillmere-convert: PATH: NOTICE", the path shown readably, and quoted when
  // it holds control characters (quoted_name.h).
  void FileError(std::string_view path, std::string_view notice);
  // "quillmere-convert: " + message, then the usage line: shown even when quiet.
  void UsageError(std::string_view message);
  // Lines as they are (the summary).
  void Lines(std::string_view lines);

  // Draws the progress line in place of the one drawn before; an empty line
  // erases it.
  void Progress(std::string_view line);

 private:
  void Write(std::string_view lines);  // with mutex_ held

  const bool quiet_;
  std::mutex mutex_;
  std::string progress_;  // the progress line on the screen, if any
};

}  // namespace cli
