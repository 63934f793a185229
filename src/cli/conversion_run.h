// A conversion run from the command line: every job converted with the
// window's routine, on one thread or several, then the summary.
//
// A run has three steps, each in one place, where anything that watches a whole
// run (what it wrote, what it must not touch) belongs:
//   Begin       the run starts: all its sources and its destination folder are
//               known, nothing is written yet;
//   ConvertOne  one source into one destination, on whichever thread runs it;
//   End         the run ends, stopped by a signal or not: --sync, the summary.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/destination_folders.h"
#include "cli/job_list.h"
#include "cli/progress_meter.h"

namespace cli {

struct RunSettings {
  unsigned jobs = 1;  // files converted at once
  bool skip_unicode = false;
  bool keep_time = false;
  bool sync = false;
  bool summary = true;       // the summary lines at the end (a folder run)
  bool make_folders = true;  // missing destination folders are made
  bool show_progress = false;
};

class ConversionRun {
 public:
  ConversionRun(Console& console, const RunSettings& settings)
      : console_(console), settings_(settings) {}

  // A folder of the walk that could not be read: named, and counted as a failure.
  void FolderUnreadable(const std::string& folder);

  // Converts every job into destination_folder (and its subfolders) and returns
  // the exit status: 0, 1 when a file failed, 2 when the destination folder
  // cannot be made, 128 + the signal when one stopped the run.
  int Execute(const std::string& destination_folder, const std::vector<FileJob>& jobs);

 private:
  enum class Outcome { kConverted, kFailed, kSkipped, kStopped };

  // Returns false when the run cannot start (the destination folder cannot be made).
  bool Begin(const std::string& destination_folder, const std::vector<FileJob>& jobs);
  Outcome ConvertOne(const FileJob& job);
  void End();

  void ConvertAll(const std::vector<FileJob>& jobs);
  void Count(Outcome outcome);
  void SyncDestinations();

  Console& console_;
  const RunSettings settings_;
  DestinationFolders folders_;
  ProgressMeter* meter_ = nullptr;
  std::atomic<int> successes_{0};
  std::atomic<int> failures_{0};
  std::atomic<int> skips_{0};
  std::mutex written_mutex_;
  std::set<std::string> written_folders_;  // folders that received a file, for --sync
};

}  // namespace cli
