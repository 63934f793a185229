#include "cli/job_runner.h"
#include "cli/exit_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "cli/interrupt.h"
#include "cli/outcome_message.h"
#include "cli/texts.h"
#include "cli/unicode_check.h"
#include "convert/notices.h"
#include "convert/observer.h"
#include "run/conversion_run.h"

namespace cli {
namespace {

// One job's conversion as it goes: its bytes into the progress line, and a
// stop signal ending it at once.
class JobObserver final : public convert::Observer {
 public:
  explicit JobObserver(ProgressMeter& meter) : meter_(meter) {}
  bool Continue(std::uint64_t bytes_done, std::uint64_t) override {
    if (bytes_done > reported_) {
      meter_.AddBytes(bytes_done - reported_);
      reported_ = bytes_done;
    }
    return !StopRequested();
  }
  std::uint64_t reported() const { return reported_; }

 private:
  ProgressMeter& meter_;
  std::uint64_t reported_ = 0;  // bytes already counted in the meter
};

}  // namespace

JobRunner::JobRunner(Console& console, const RunSettings& settings)
    : console_(console), settings_(settings) {}

JobRunner::~JobRunner() = default;

int JobRunner::Execute(const std::string& source_folder, const std::string& destination_folder,
                       const std::vector<FileJob>& jobs) {
  if (!Begin(source_folder, destination_folder, jobs)) return kCannotStart;
  std::uint64_t bytes = 0;
  for (const FileJob& job : jobs) bytes += job.bytes;
  {
    ProgressMeter meter(console_, settings_.show_progress, jobs.size(), bytes);
    meter_ = &meter;
    ConvertAll(jobs);
    meter_ = nullptr;
  }
  const bool failed = End(jobs.size());
  if (StopRequested()) return StopStatus();
  return failed ? kFileFailed : kSucceeded;
}

void JobRunner::FolderUnreadable(const std::string& folder) {
  console_.FileError(folder, notice::kReadFailed);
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
    console_.Error(notice::kSameDirectory);
    return false;
  }
  for (int i = 0; i < unreadable_folders_; ++i) run_->CountFailure();
  return true;
}

void JobRunner::ConvertOne(const FileJob& job) {
  if (settings_.skip_unicode && IsAlreadyUnicode(job.source)) {
    console_.FileError(job.source, text::kSkipped);
    run_->CountSkipped();
    return;
  }
  if (settings_.kind == RunKind::kFolder) {
    if (const int error = folders_.Make(job.destination_folder)) {
      console_.FileError(job.destination, FailureMessage(text::kFolderCreateFailed, error));
      run_->CountFailure();
      return;
    }
  }
  JobObserver observer(*meter_);
  const convert::Outcome outcome = run_->Convert(job.source, job.destination, &observer,
                                                 settings_.keep_time, settings_.conversion);
  if (job.bytes > observer.reported()) meter_->AddBytes(job.bytes - observer.reported());
  meter_->AddFile();

  if (const std::string message = OutcomeMessage(outcome); !message.empty()) {
    console_.FileError(outcome.path, message);
  }
  if (const std::string message = ReplacedMessage(outcome); !message.empty()) {
    console_.FileError(job.source, message);
  }
}

bool JobRunner::End(std::size_t jobs) {
  folders_.RemoveEmpty();
  // The file system of the destination folder and of every other one a
  // destination led to, written out before the summary.
  if (settings_.sync && !run_->FlushAndCount()) {
    console_.FileError(destination_folder_, notice::kWriteFailed);
  }
  const int successes = run_->Successes(), failures = run_->Failures(), skips = run_->Skipped();
  const int with_replacements = run_->WithReplacements();
  run_.reset();
  if (settings_.kind == RunKind::kOneFile) return failures > 0;
  std::string summary = notice::Summary(successes, failures) + "\n";
  if (settings_.skip_unicode) summary += text::kSkips + std::to_string(skips) + text::kCount + "\n";
  if (with_replacements > 0) {
    summary += WithNumber(text::kFilesWithReplacements, with_replacements) + "\n";
  }
  if (StopRequested()) {
    const std::size_t handled = static_cast<std::size_t>(successes + skips) +
                                static_cast<std::size_t>(failures - unreadable_folders_);
    const std::size_t left = jobs > handled ? jobs - handled : 0;
    summary += text::kInterrupted + std::to_string(left) + text::kNotConverted + "\n";
  }
  console_.Lines(summary);
  return failures > 0;
}

void JobRunner::ConvertAll(const std::vector<FileJob>& jobs) {
  // Jobs with the same destination (a file listed once per matching pattern)
  // run one after the other, in the listed order: each waits for the one before.
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> previous(jobs.size(), kNone);
  {
    std::unordered_map<std::string_view, std::size_t> last;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const auto [entry, first] = last.try_emplace(jobs[i].destination, i);
      if (!first) previous[i] = std::exchange(entry->second, i);
    }
  }
  std::vector<bool> finished(jobs.size(), false);
  std::mutex finished_mutex;
  std::condition_variable finished_changed;
  std::atomic<std::size_t> next{0};

  auto work = [&] {
    while (!StopRequested()) {
      const std::size_t i = next++;
      if (i >= jobs.size()) return;
      if (previous[i] != kNone) {
        std::unique_lock lock(finished_mutex);
        finished_changed.wait(lock, [&] { return finished[previous[i]]; });
      }
      if (!StopRequested()) ConvertOne(jobs[i]);
      {
        const std::lock_guard lock(finished_mutex);
        finished[i] = true;
      }
      finished_changed.notify_all();
    }
  };

  const std::size_t threads = std::min<std::size_t>(std::max(settings_.jobs, 1u), jobs.size());
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started do the work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace cli
