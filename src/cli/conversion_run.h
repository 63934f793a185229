// A conversion run from the command line: every job converted with the
// window's routine, on one thread or several, then the summary.
//
// A run has three steps, each in one place, where anything that watches a whole
// run (what it wrote, what it must not touch) belongs:
//   Begin       the run starts: all its sources and its destination folder are
//               known, nothing is written yet; the run object the window uses
//               too (convert/conversion_run.h) is made and refuses a destination
//               folder that is the source folder seen through a mirror;
//   ConvertOne  one source into one destination, on whichever thread runs it,
//               while that run object guards what it writes;
//   End         the run ends, stopped by a signal or not: --sync (the run
//               object's flush), the summary.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/destination_folders.h"
#include "cli/job_list.h"
#include "cli/progress_meter.h"

namespace convert {
class ConversionRun;
}

namespace cli {

struct RunSettings {
  unsigned jobs = 1;  // files converted at once
  bool skip_unicode = false;
  bool keep_time = false;
  bool sync = false;
  bool summary = true;       // the summary lines at the end (a folder run)
  bool make_folders = true;  // missing destination folders are made
  bool show_progress = false;
  // A destination folder that is the source folder seen through a mirror ends
  // the run (a folder run); otherwise only a destination of a source's own name
  // there is refused (one file, which may go under another name beside itself).
  bool refuse_mirrored_folder = true;
};

class ConversionRun {
 public:
  ConversionRun(Console& console, const RunSettings& settings);
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;
  ~ConversionRun();

  // A folder of the walk that could not be read: named, and counted as a failure.
  void FolderUnreadable(const std::string& folder);

  // Converts every job, from source_folder (and its subfolders) into
  // destination_folder (and its subfolders), and returns the exit status: 0, 1
  // when a file failed, 2 when the destination folder cannot be made or is the
  // source folder seen through a mirror, 128 + the signal when one stopped the run.
  int Execute(const std::string& source_folder, const std::string& destination_folder,
              const std::vector<FileJob>& jobs);

 private:
  enum class Outcome { kConverted, kFailed, kSkipped, kStopped };

  // Returns false when the run cannot start (the destination folder cannot be
  // made, or is the source folder seen through a mirror).
  bool Begin(const std::string& source_folder, const std::string& destination_folder,
             const std::vector<FileJob>& jobs);
  Outcome ConvertOne(const FileJob& job);
  void End();

  void ConvertAll(const std::vector<FileJob>& jobs);
  void Count(Outcome outcome);

  Console& console_;
  const RunSettings settings_;
  DestinationFolders folders_;
  ProgressMeter* meter_ = nullptr;
  std::atomic<int> successes_{0};
  std::atomic<int> failures_{0};
  std::atomic<int> skips_{0};
  std::string destination_folder_;
  std::unique_ptr<convert::ConversionRun> guard_;  // from Begin to End
};

}  // namespace cli
