/*
 * Carries a list of jobs through one conversion run and turns the result into an exit status.
 * Execute calls Begin, which creates the run object, then ConvertAll, which has RunJobs call
 * ConvertOne, and last End, which reads the run's counters, destroys it and prints the summary.
 * Calls of ConvertOne can overlap on several threads and share the console, the folders, the
 * meter, the tally and the run. Unreadable folders have to be reported before Execute, since Begin
 * adds them to the failures.
 */
#include "cli/job_runner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/job_observer.h"
#include "cli/job_pool.h"
#include "cli/outcome_message.h"
#include "cli/skip_rules.h"
#include "cli/texts.h"
#include "convert/notices.h"
#include "run/conversion_run.h"

namespace cli {

JobRunner::JobRunner(Console& console, const RunSettings& settings)
    : console_(console), settings_(settings) {}

// Defined here because the header only declares ConversionRun, and unique_ptr needs the complete
// type to delete it.
JobRunner::~JobRunner() = default;

int JobRunner::Execute(const std::string& source_folder, const std::string& destination_folder,
                       const std::vector<FileJob>& jobs) {
  if (!Begin(source_folder, destination_folder, jobs)) return kCannotStart;
  if (settings_.json) settings_.json->Begin(source_folder, destination_folder);
  std::uint64_t bytes = 0;
  for (const FileJob& job : jobs) bytes += job.bytes;
  {
    // The block ends the meter's life before End prints the summary; meter_ is valid only while
    // ConvertAll runs.
    ProgressMeter meter(console_, settings_.show_progress, jobs.size(), bytes);
    meter_ = &meter;
    ConvertAll(jobs);
    meter_ = nullptr;
  }
  const bool failed = End(jobs.size());
  // A stop outranks failed files: after SIGINT the status is 130 even if some conversions failed.
  if (StopRequested()) return StopStatus();
  return failed ? kFileFailed : kSucceeded;
}

void JobRunner::FolderUnreadable(const std::string& folder) {
  console_.FileError(folder, text::kReadFailed);
  ++unreadable_folders_;
}

bool JobRunner::Begin(const std::string& source_folder, const std::string& destination_folder,
                      const std::vector<FileJob>& jobs) {
  if (settings_.kind == RunKind::kFolder) {
    if (const int error = folders_.Make(destination_folder)) {
      folders_.RemoveEmpty();
      console_.FileError(destination_folder, FailureMessage(text::kFolderCreateFailed, error));
      return false;
    }
  }
  destination_folder_ = destination_folder;
  std::vector<std::string> sources;
  sources.reserve(jobs.size());
  for (const FileJob& job : jobs) sources.push_back(job.source);
  run_ = std::make_unique<run::ConversionRun>(source_folder, destination_folder, sources);
  if (settings_.kind == RunKind::kFolder && run_->DestinationIsSource()) {
    run_.reset();
    folders_.RemoveEmpty();
    console_.Error(text::kSameDirectory);
    return false;
  }
  // These were counted before run_ existed, so they are carried over now; End subtracts them again
  // when it works out how many jobs are left.
  for (int i = 0; i < unreadable_folders_; ++i) run_->CountFailure();
  return true;
}

void JobRunner::ConvertOne(const FileJob& job) {
  // A file --skip-unicode leaves is named, as cp names none it leaves.
  if (const Skip skip = SkipOf(job.source, job.destination, settings_); skip != Skip::kNone) {
    if (skip == Skip::kUnicode) console_.FileError(job.source, text::kSkipped);
    run_->CountSkipped();
    if (settings_.json) {
      settings_.json->File(job.source, job.destination, JsonReport::Result::kSkipped,
                           skip == Skip::kUnicode ? text::kSkipped : "", nullptr);
    }
    return;
  }
  if (settings_.kind == RunKind::kFolder) {
    if (const int error = folders_.Make(job.destination_folder)) {
      const std::string message = FailureMessage(text::kFolderCreateFailed, error);
      console_.FileError(job.destination, message);
      run_->CountFailure();
      if (settings_.json) {
        // Convert is not reached for this job, so its outcome is filled in by hand to give the
        // JSON record a status, step and error.
        convert::Outcome failure;
        failure.status = convert::Status::kCannotCreate;
        failure.step = convert::Step::kCreate;
        failure.error = error;
        settings_.json->File(job.source, job.destination, JsonReport::Result::kFailed, message,
                             &failure);
      }
      return;
    }
  }
  JobObserver observer(*meter_);
  const convert::Outcome outcome = run_->Convert(job.source, job.destination, &observer,
                                                 settings_.keep_time, settings_.conversion);
  encodings_.Count(outcome);
  // Tops the progress up to the listed length when the conversion ended early: 1000 bytes listed
  // and 600 reported adds 400. The test keeps the unsigned subtraction from wrapping when more was
  // read than listed.
  if (job.bytes > observer.reported()) meter_->AddBytes(job.bytes - observer.reported());
  meter_->AddFile();

  const std::string message = OutcomeMessage(outcome);
  if (!message.empty()) console_.FileError(outcome.path, message);
  const std::string replaced = ReplacedMessage(outcome);
  if (!replaced.empty()) console_.FileError(job.source, replaced);
  if (settings_.json) ReportToJson(*settings_.json, job, outcome, message + replaced);
}

bool JobRunner::End(std::size_t jobs) {
  folders_.RemoveEmpty();
  // The file system of the destination folder and of every other one a
  // destination led to, written out before the summary.
  if (settings_.sync && !run_->FlushAndCount()) {
    console_.FileError(destination_folder_, text::kWriteFailed);
  }
  // Copied out after the flush and before reset() destroys the run that holds them.
  const int successes = run_->Successes(), failures = run_->Failures(), skips = run_->Skipped();
  const int with_replacements = run_->WithReplacements();
  run_.reset();
  if (settings_.kind == RunKind::kOneFile) {
    if (settings_.json) {
      settings_.json->Summary(successes, failures, skips, with_replacements, StopRequested());
    }
    return failures > 0;
  }
  std::string summary = RunSummary(successes, failures) + "\n";
  if (settings_.skip_unicode || settings_.no_clobber || settings_.update || skips > 0) {
    summary += WithNumber(text::kSkips, static_cast<std::uint64_t>(skips)) + "\n";
  }
  if (with_replacements > 0) {
    summary += WithNumber(text::kFilesWithReplacements, with_replacements) + "\n";
  }
  if (!settings_.conversion.detect_among.empty()) summary += encodings_.Lines();
  if (settings_.json) {
    settings_.json->Summary(successes, failures, skips, with_replacements, StopRequested());
  }
  if (StopRequested()) {
    // Unreadable folders and refused files are failures but not jobs, so they are taken out. With
    // 10 jobs, 4 successes, 1 skip and 3 failures, 2 of them folders, 6 were handled and 4 are
    // left.
    const std::size_t handled = static_cast<std::size_t>(successes + skips) +
                                static_cast<std::size_t>(failures - unreadable_folders_);
    const std::size_t left = jobs > handled ? jobs - handled : 0;
    summary += WithNumber(text::kInterrupted, left) + "\n";
  }
  console_.Lines(summary);
  return failures > 0;
}

void JobRunner::ConvertAll(const std::vector<FileJob>& jobs) {
  // Jobs with the same destination (a file listed once per matching pattern)
  // run one after the other, in the listed order: each waits for the one before.
  std::vector<std::size_t> previous(jobs.size(), kNoJob);
  // The keys view the destination strings inside jobs, which stays unchanged while the map lives.
  std::unordered_map<std::string_view, std::size_t> last;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The map holds the latest job for each destination. If jobs 0, 2 and 5 share one, previous[2]
    // becomes 0 and previous[5] becomes 2, so each link points to a lower index, as RunJobs needs.
    const auto [entry, first] = last.try_emplace(jobs[i].destination, i);
    if (!first) previous[i] = std::exchange(entry->second, i);
  }
  RunJobs(jobs.size(), settings_.jobs, previous, [&](std::size_t i) { ConvertOne(jobs[i]); });
}

}  // namespace cli
