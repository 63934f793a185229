#include "cli/conversion_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "cli/interrupt.h"
#include "cli/texts.h"
#include "cli/unicode_check.h"
#include "convert/conversion_run.h"
#include "convert/convert_file.h"
#include "convert/message_box.h"
#include "convert/notices.h"
#include "convert/progress.h"
#include "convert/run_notices.h"

namespace cli {
namespace {

// The conversion a thread is running, for the notice and progress handlers,
// which the routine calls on that thread.
struct JobContext {
  const FileJob& job;
  ProgressMeter& meter;
  std::uint64_t reported = 0;  // bytes already counted in the meter
  bool noticed = false;        // the routine reported a failure
};
thread_local JobContext* current_job = nullptr;

// The routine's handlers for as long as it lives, the previous ones again after.
class RoutineHandlers {
 public:
  explicit RoutineHandlers(Console& console)
      : previous_notice_(convert::SetMessageBoxHandler(
            [&console](const std::string& text, const std::string&) { Notice(console, text); })),
        previous_progress_(convert::SetProgressHandler(Progress)) {}
  RoutineHandlers(const RoutineHandlers&) = delete;
  RoutineHandlers& operator=(const RoutineHandlers&) = delete;
  ~RoutineHandlers() {
    convert::SetMessageBoxHandler(std::move(previous_notice_));
    convert::SetProgressHandler(std::move(previous_progress_));
  }

 private:
  // One line per notice. A notice that names the path itself ("PATH\nNOTICE")
  // is shown with the path once; a failure to create or write is about the
  // destination, any other about the source.
  static void Notice(Console& console, const std::string& text) {
    JobContext* context = current_job;
    if (context == nullptr) return console.Error(text);
    context->noticed = true;
    const std::size_t line_feed = text.rfind('\n');
    if (line_feed != std::string::npos) {
      return console.FileError(context->job.source, text.substr(line_feed + 1));
    }
    const bool about_destination = text == notice::kCreateFailed || text == notice::kWriteFailed;
    console.FileError(about_destination ? context->job.destination : context->job.source, text);
  }

  // A stop signal ends the conversion at its next block: the routine then
  // leaves no part of what it wrote.
  static bool Progress(std::uint64_t bytes_done, std::uint64_t) {
    if (JobContext* context = current_job) {
      if (bytes_done > context->reported) {
        context->meter.AddBytes(bytes_done - context->reported);
        context->reported = bytes_done;
      }
    }
    return !StopRequested();
  }

  convert::MessageBoxHandler previous_notice_;
  convert::ProgressHandler previous_progress_;
};

}  // namespace

ConversionRun::ConversionRun(Console& console, const RunSettings& settings)
    : console_(console), settings_(settings) {}

ConversionRun::~ConversionRun() = default;

int ConversionRun::Execute(const std::string& source_folder, const std::string& destination_folder,
                           const std::vector<FileJob>& jobs) {
  if (!Begin(source_folder, destination_folder, jobs)) return 2;
  std::uint64_t bytes = 0;
  for (const FileJob& job : jobs) bytes += job.bytes;
  {
    ProgressMeter meter(console_, settings_.show_progress, jobs.size(), bytes);
    const RoutineHandlers handlers(console_);
    meter_ = &meter;
    ConvertAll(jobs);
    meter_ = nullptr;
  }
  End();
  if (StopRequested()) return StopStatus();
  return failures_ > 0 ? 1 : 0;
}

void ConversionRun::FolderUnreadable(const std::string& folder) {
  console_.FileError(folder, notice::kReadFailed);
  ++failures_;
}

bool ConversionRun::Begin(const std::string& source_folder, const std::string& destination_folder,
                          const std::vector<FileJob>& jobs) {
  if (settings_.make_folders && !folders_.Make(destination_folder)) {
    folders_.RemoveEmpty();
    console_.FileError(destination_folder, text::kFolderCreateFailed);
    return false;
  }
  destination_folder_ = destination_folder;
  std::vector<std::string> sources;
  sources.reserve(jobs.size());
  for (const FileJob& job : jobs) sources.push_back(job.source);
  guard_ = std::make_unique<convert::ConversionRun>(source_folder, destination_folder, sources);
  if (settings_.refuse_mirrored_folder && guard_->DestinationIsSource()) {
    guard_.reset();
    folders_.RemoveEmpty();
    console_.Error(notice::kSameDirectory);
    return false;
  }
  return true;
}

ConversionRun::Outcome ConversionRun::ConvertOne(const FileJob& job) {
  if (settings_.skip_unicode && IsAlreadyUnicode(job.source)) {
    console_.FileError(job.source, text::kSkipped);
    return Outcome::kSkipped;
  }
  if (settings_.make_folders && !folders_.Make(job.destination_folder)) {
    console_.FileError(job.destination, notice::kCreateFailed);
    return Outcome::kFailed;
  }
  struct stat source_status;
  const bool have_times = settings_.keep_time && ::stat(job.source.c_str(), &source_status) == 0;

  JobContext context{job, *meter_};
  current_job = &context;
  const int result = ConvertFileToUnicode(job.source, job.destination);
  current_job = nullptr;
  if (job.bytes > context.reported) meter_->AddBytes(job.bytes - context.reported);
  meter_->AddFile();

  if (result != 0) {
    // Stopped by a signal: no notice, and the file was removed.
    return !context.noticed && StopRequested() ? Outcome::kStopped : Outcome::kFailed;
  }
  if (have_times) {
    const struct timespec times[2] = {source_status.st_atim, source_status.st_mtim};
    (void)::utimensat(AT_FDCWD, job.destination.c_str(), times, 0);
  }
  return Outcome::kConverted;
}

void ConversionRun::End() {
  folders_.RemoveEmpty();
  // The file system of the destination folder and of every other one a
  // destination led to, written out before the summary.
  if (settings_.sync && !guard_->Flush()) {
    console_.FileError(destination_folder_, notice::kWriteFailed);
    ++failures_;
  }
  guard_.reset();
  if (!settings_.summary) return;
  std::string summary = notice::Summary(successes_, failures_) + "\n";
  if (settings_.skip_unicode)
    summary += text::kSkips + std::to_string(skips_) + text::kCount + "\n";
  console_.Lines(summary);
}

void ConversionRun::ConvertAll(const std::vector<FileJob>& jobs) {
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
      Count(StopRequested() ? Outcome::kStopped : ConvertOne(jobs[i]));
      {
        const std::lock_guard lock(finished_mutex);
        finished[i] = true;
      }
      finished_changed.notify_all();
    }
  };

  const std::size_t threads = std::min<std::size_t>(std::max(settings_.jobs, 1u), jobs.size());
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

void ConversionRun::Count(Outcome outcome) {
  switch (outcome) {
    case Outcome::kConverted:
      ++successes_;
      break;
    case Outcome::kFailed:
      ++failures_;
      break;
    case Outcome::kSkipped:
      ++skips_;
      break;
    case Outcome::kStopped:
      break;
  }
}

}  // namespace cli
