// A conversion run from the command line: the run (run/conversion_run.h) with
// its jobs spread over a pool of threads, each job's outcome on standard error,
// the progress line, and the summary.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/destination_folders.h"
#include "cli/encoding_tally.h"
#include "cli/job_list.h"
#include "cli/json_report.h"
#include "cli/progress_meter.h"
#include "convert/conversion.h"

namespace run {
class ConversionRun;
}

namespace cli {

// What a run converts.
enum class RunKind {
  // SOURCE a folder: missing destination folders are made; a destination folder
  // that is the source folder seen through a mirror ends the run; the summary
  // lines end it.
  kFolder,
  // SOURCE a file: DEST names the file, so its folder is not made; only a
  // destination of the source's own name beside it is refused (it may go under
  // another name beside itself); no summary.
  kOneFile,
};

struct RunSettings {
  RunKind kind = RunKind::kFolder;
  unsigned jobs = 1;  // files converted at once
  bool skip_unicode = false;
  bool no_clobber = false;  // an existing destination is never replaced
  bool update = false;      // only by a source newer than it
  bool keep_time = false;
  bool sync = false;
  bool show_progress = false;
  convert::Conversion conversion;
  JsonReport* json = nullptr;  // --json: each file's record, and the summary's
};

class JobRunner {
 public:
  JobRunner(Console& console, const RunSettings& settings);
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;
  ~JobRunner();

  // A folder of the walk that could not be read: named, and counted as a failure.
  void FolderUnreadable(const std::string& folder);
  // Files refused before the run (named already), counted as failures.
  void CountRefused(int files) { unreadable_folders_ += files; }

  // Converts every job, from source_folder (and its subfolders) into
  // destination_folder (and its subfolders), and returns the exit status: 0, 1
  // when a file failed, 2 when the destination folder cannot be made or is the
  // source folder seen through a mirror, 128 + the signal when one stopped the run.
  int Execute(const std::string& source_folder, const std::string& destination_folder,
              const std::vector<FileJob>& jobs);

 private:
  // Returns false when the run cannot start (the destination folder cannot be
  // made, or is the source folder seen through a mirror).
  bool Begin(const std::string& source_folder, const std::string& destination_folder,
             const std::vector<FileJob>& jobs);
  void ConvertOne(const FileJob& job);
  // The flush and the summary; true when a file failed.
  bool End(std::size_t jobs);

  void ConvertAll(const std::vector<FileJob>& jobs);

  Console& console_;
  const RunSettings settings_;
  EncodingTally encodings_;  // -f auto
  DestinationFolders folders_;
  ProgressMeter* meter_ = nullptr;
  int unreadable_folders_ = 0;  // and refused files: counted as failures once the run begins
  std::string destination_folder_;
  std::unique_ptr<run::ConversionRun> run_;  // from Begin to End
};

}  // namespace cli
