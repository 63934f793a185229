/*
 * Writes messages and one progress line to standard error. Each message is joined into one string
 * and written under the mutex, so lines of different threads do not mix, and progress_ remembers
 * what to draw again after it. Quiet silences everything but usage errors.
 */
#include "cli/console.h"

#include <unistd.h>

#include <cerrno>

#include "cli/quoted_name.h"
#include "cli/texts.h"
#include "listing/display_text.h"

namespace cli {
namespace {

constexpr std::string_view kEraseLine = "\r\033[K";

// All of text to standard error, in as few writes as the kernel allows.
void WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(STDERR_FILENO, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    // Any other error drops the rest: there is nowhere left to report it.
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void Console::Error(std::string_view message) {
  std::string line = text::kProgram;
  line += ": ";
  line += message;
  line += '\n';
  Lines(line);
}

void Console::UsageError(std::string_view message) {
  std::string lines = text::kProgram;
  lines += ": ";
  lines += message;
  lines += '\n';
  lines += text::kUsageHint;
  lines += '\n';
  // Locks and writes itself, because Lines returns early when quiet.
  const std::lock_guard lock(mutex_);
  Write(lines);
}

void Console::FileError(std::string_view path, std::string_view notice) {
  std::string message = Quoted(listing::DisplayText(path));
  message += ": ";
  message += notice;
  Error(message);
}

void Console::Lines(std::string_view lines) {
  if (quiet_) return;
  const std::lock_guard lock(mutex_);
  Write(lines);
}

void Console::Progress(std::string_view line) {
  if (quiet_) return;
  const std::lock_guard lock(mutex_);
  // Nothing is drawn, so no erase sequence is sent.
  if (line.empty() && progress_.empty()) return;
  std::string screen(kEraseLine);
  screen += line;
  progress_ = line;
  WriteAll(screen);
}

// Must not lock: the callers hold mutex_, which is not recursive. lines has to end in a line feed,
// or the progress line would be drawn right behind the text.
void Console::Write(std::string_view lines) {
  // One write: the progress line erased, the lines, the progress line again.
  if (progress_.empty()) return WriteAll(lines);
  std::string screen(kEraseLine);
  screen += lines;
  screen += progress_;
  WriteAll(screen);
}

}  // namespace cli
