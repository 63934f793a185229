// The progress line of a run: files done of all, bytes, rate and time left,
// drawn on standard error once the run has lasted half a second, redrawn a few
// times a second and erased at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "cli/console.h"

namespace cli {

// The line for files_done of files_total and bytes_done of bytes_total after
// seconds: "files 3/10  1.2/4.0 MiB  2.5 MiB/s  0:02 left", in the user's language.
std::string ProgressText(std::uint64_t files_done, std::uint64_t files_total,
                         std::uint64_t bytes_done, std::uint64_t bytes_total, double seconds);

class ProgressMeter {
 public:
  // Draws nothing when not enabled; counting is always safe from any thread.
  ProgressMeter(Console& console, bool enabled, std::uint64_t files_total,
                std::uint64_t bytes_total);
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;
  ~ProgressMeter() { Stop(); }

  void AddBytes(std::uint64_t bytes) { bytes_done_ += bytes; }
  void AddFile() { ++files_done_; }
  // Stops drawing and erases the line.
  void Stop();

 private:
  void Draw();

  Console& console_;
  const std::uint64_t files_total_;
  const std::uint64_t bytes_total_;
  std::atomic<std::uint64_t> files_done_{0};
  std::atomic<std::uint64_t> bytes_done_{0};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread drawer_;
};

}  // namespace cli
