#include "cli/progress_meter.h"

#include "cli/outcome_message.h"
#include "cli/texts.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace cli {
namespace {

using namespace std::chrono_literals;

constexpr auto kFirstDraw = 500ms;
constexpr auto kRedraw = 250ms;

std::string Mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1 << 20));
  return text;
}

std::string Duration(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60),
                  static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

// Columns a line takes on a terminal: a CJK character takes two.
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (const char byte : line) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      ++columns;
    } else if (value >= 0xE0) {
      columns += 2;  // a three-byte character here is always a wide one
    }
  }
  return columns;
}

// The terminal's width, 0 when standard error is not a terminal.
std::size_t TerminalColumns() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

std::string ProgressText(std::uint64_t files_done, std::uint64_t files_total,
                         std::uint64_t bytes_done, std::uint64_t bytes_total, double seconds) {
  bytes_done = std::min(bytes_done, bytes_total);
  std::string line =
      Filled(text::kProgressFiles, std::to_string(files_done) + "/" + std::to_string(files_total));
  line += "  " + Mebibytes(bytes_done) + "/" + Mebibytes(bytes_total) + " MiB";
  // The rate and the time left once a hundredth is done: before that, the
  // first files' own costs would make them wild guesses.
  if (seconds > 0 && bytes_done > 0 && bytes_done >= bytes_total / 100) {
    const double rate = static_cast<double>(bytes_done) / seconds;
    line += "  " + Mebibytes(static_cast<std::uint64_t>(rate)) + " MiB/s";
    line +=
        Filled(text::kProgressLeft, Duration(static_cast<double>(bytes_total - bytes_done) / rate));
  }
  return line;
}

ProgressMeter::ProgressMeter(Console& console, bool enabled, std::uint64_t files_total,
                             std::uint64_t bytes_total)
    : console_(console), files_total_(files_total), bytes_total_(bytes_total) {
  if (!enabled) return;
  try {
    drawer_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, kFirstDraw, [this] { return stopping_; })) return;
      do {
        Draw();
      } while (!wake_.wait_for(lock, kRedraw, [this] { return stopping_; }));
      console_.Progress("");
    });
  } catch (const std::system_error&) {
    // No thread to draw it: the run goes on without a progress line.
  }
}

void ProgressMeter::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (drawer_.joinable()) drawer_.join();
}

void ProgressMeter::Draw() {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  std::string line =
      ProgressText(files_done_, files_total_, bytes_done_, bytes_total_, elapsed.count());
  // A line wider than the terminal would wrap and could not be redrawn in place:
  // the fields go from the end, two spaces apart.
  const std::size_t columns = TerminalColumns();
  while (columns > 0 && Columns(line) >= columns) {
    const std::size_t gap = line.rfind("  ");
    if (gap == std::string::npos) {
      line.clear();
      break;
    }
    line.resize(gap);
  }
  console_.Progress(line);
}

}  // namespace cli
