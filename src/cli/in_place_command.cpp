// --in-place: each SOURCE file, and each file a SOURCE folder lists (with -r,
// its subfolders' too), converted where it is under its own name, or with
// --undo put back from its backup.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/encoding_tally.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/job_list.h"
#include "cli/job_observer.h"
#include "cli/job_pool.h"
#include "cli/json_report.h"
#include "cli/outcome_message.h"
#include "cli/progress_meter.h"
#include "cli/quoted_name.h"
#include "cli/texts.h"
#include "cli/unicode_check.h"
#include "convert/backup_name.h"
#include "convert/in_place.h"
#include "convert/notices.h"
#include "convert/temporary_file.h"
#include "listing/file_identity.h"
#include "listing/path.h"

namespace cli {
namespace {

// The files of every SOURCE, each once, and the folders they were listed from.
struct InPlaceList {
  std::vector<FileJob> jobs;
  std::vector<std::string> folders;
  std::vector<std::string> subfolders;  // those below a SOURCE folder, in the walk's order
  std::vector<std::string> unreadable;
  bool source_missing = false;  // a SOURCE that could not be looked at
};

InPlaceList ListInPlace(const Options& options, Console& console, bool with_sizes) {
  InPlaceList list;
  std::set<listing::FileIdentity> seen;
  std::set<std::string> folders;
  auto add_folder = [&](const std::string& folder) {
    if (folders.insert(folder).second) list.folders.push_back(folder);
  };
  auto add = [&](FileJob job) {
    struct stat status;
    if (::lstat(job.source.c_str(), &status) == 0 &&
        !seen.insert(listing::IdentityOf(status)).second) {
      return;  // named twice: converted once
    }
    list.jobs.push_back(std::move(job));
  };
  for (const std::string& given : options.sources) {
    const std::string path = listing::KernelPath(given);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 && ::lstat(path.c_str(), &status) != 0) {
      console.FileError(path, FailureMessage(text::kOpenFailed, errno));
      list.source_missing = true;
      continue;
    }
    if (!S_ISDIR(status.st_mode)) {
      add({path, path, listing::ParentPath(path), static_cast<std::uint64_t>(status.st_size)});
      add_folder(listing::ParentPath(path));
      continue;
    }
    JobList listed = ListJobs(path, path, options.FileMask(), options.recursive, with_sizes);
    for (const std::string& folder : listed.folders) {
      add_folder(folder);
      if (folder != path) list.subfolders.push_back(folder);
    }
    for (std::string& folder : listed.unreadable) list.unreadable.push_back(std::move(folder));
    for (FileJob& job : listed.jobs) {
      // The backups of earlier runs are no files to convert.
      if (convert::IsBackupOfAnother(job.destination_folder, listing::BaseName(job.source),
                                     options.backup_suffix)) {
        continue;
      }
      add(std::move(job));
    }
  }
  return list;
}

// Counted as the jobs end, from whichever thread.
struct Tally {
  std::atomic<int> done{0};
  std::atomic<int> failed{0};
  std::atomic<int> skipped{0};
  std::atomic<int> with_replacements{0};
};

// A name that --convert-names changes: from, and the name it takes.
struct Rename {
  std::string from;
  std::string to;
};

// The files' renames, then the folders', deepest first: each path is still
// the one listed when its turn comes.
std::vector<Rename> RenamesOf(const InPlaceList& list, const NameMap& names) {
  std::vector<Rename> renames;
  auto add = [&](const std::string& path) {
    const std::string name = listing::BaseName(path);
    std::string converted = names(name);
    if (converted != name) {
      renames.push_back({path, listing::JoinPath(listing::ParentPath(path), converted)});
    }
  };
  for (const FileJob& job : list.jobs) add(job.source);
  for (auto folder = list.subfolders.rbegin(); folder != list.subfolders.rend(); ++folder) {
    add(*folder);
  }
  return renames;
}

std::string InPlaceMessage(const convert::Outcome& outcome) {
  if (outcome.status == convert::Status::kChanged) return text::kChangedSinceConversion.str();
  return OutcomeMessage(outcome);
}

class InPlaceRun {
 public:
  InPlaceRun(const Options& options, Console& console)
      : options_(options), console_(console), settings_(SettingsFor(options)) {}

  int Execute() {
    const InPlaceList list = ListInPlace(options_, console_, settings_.show_progress);
    for (const std::string& folder : list.unreadable) console_.FileError(folder, text::kReadFailed);
    unreadable_ = static_cast<int>(list.unreadable.size());
    tally_.failed += unreadable_;
    const int listing_status = list.source_missing       ? kCannotStart
                               : list.unreadable.empty() ? kSucceeded
                                                         : kFileFailed;
    const NameMap names = DestinationNames(options_);
    const std::vector<Rename> renames =
        names && !options_.undo ? RenamesOf(list, names) : std::vector<Rename>{};
    if (options_.dry_run) {
      PrintRenames(renames);
      return std::max(PrintPlan(Plan(list.jobs), options_), listing_status);
    }
    // What a run that was killed left in these folders goes first.
    for (const std::string& folder : list.folders) convert::RemoveStaleTemporaryFiles(folder);
    if (list.jobs.empty()) {
      console_.Error(text::kNothingToConvert);
      return listing_status;
    }
    if (settings_.json) settings_.json->Begin(options_.sources.front(), {});
    std::uint64_t bytes = 0;
    for (const FileJob& job : list.jobs) bytes += job.bytes;
    {
      ProgressMeter meter(console_, settings_.show_progress, list.jobs.size(), bytes);
      RunJobs(list.jobs.size(), settings_.jobs, {},
              [&](std::size_t i) { One(list.jobs[i], meter); });
    }
    if (!StopRequested()) RenameAll(renames);
    if (settings_.sync) Sync(list.folders);
    Summary(list.jobs.size());
    if (StopRequested()) return StopStatus();
    if (list.source_missing) return kCannotStart;
    return tally_.failed > 0 ? kFileFailed : kSucceeded;
  }

 private:
  convert::InPlaceRequest RequestFor(const FileJob& job, convert::Observer* observer) const {
    convert::InPlaceRequest request;
    request.path = job.source;
    request.conversion = settings_.conversion;
    request.observer = observer;
    request.keep_times = settings_.keep_time;
    request.backup = options_.backup;
    request.suffix = options_.backup_suffix;
    return request;
  }

  // The dry run's lines: each file onto itself, or with --undo, each backup
  // there is onto its file.
  std::vector<FileJob> Plan(const std::vector<FileJob>& jobs) const {
    if (!options_.undo) return jobs;
    std::vector<FileJob> plan;
    for (const FileJob& job : jobs) {
      std::string backup =
          convert::NewestBackup(job.source, options_.backup, options_.backup_suffix);
      if (!backup.empty()) plan.push_back({std::move(backup), job.source, job.destination_folder});
    }
    return plan;
  }

  void One(const FileJob& job, ProgressMeter& meter) {
    if (!options_.undo && IsConverted(job.source, settings_.conversion)) {
      console_.FileError(job.source, text::kSkipped);
      ++tally_.skipped;
      if (settings_.json) {
        settings_.json->File(job.source, job.source, JsonReport::Result::kSkipped, text::kSkipped,
                             nullptr);
      }
      meter.AddBytes(job.bytes);
      meter.AddFile();
      return;
    }
    JobObserver observer(meter);
    const convert::InPlaceRequest request = RequestFor(job, &observer);
    const convert::Outcome outcome =
        options_.undo ? convert::UndoInPlace(request) : convert::ConvertInPlace(request);
    if (!options_.undo) encodings_.Count(outcome);
    if (job.bytes > observer.reported()) meter.AddBytes(job.bytes - observer.reported());
    meter.AddFile();
    switch (outcome.status) {
      case convert::Status::kWritten:
        ++tally_.done;
        if (outcome.replaced > 0) ++tally_.with_replacements;
        break;
      case convert::Status::kStopped:
        break;
      case convert::Status::kSkipped:  // undoing: no backup, never converted
        ++tally_.skipped;
        break;
      default:
        ++tally_.failed;
        break;
    }
    const std::string message = InPlaceMessage(outcome);
    if (!message.empty()) console_.FileError(outcome.path, message);
    const std::string replaced = ReplacedMessage(outcome);
    if (!replaced.empty()) console_.FileError(job.source, replaced);
    if (settings_.json) ReportToJson(*settings_.json, job, outcome, message + replaced);
  }

  // The dry run's renames, before its conversions: "FROM -> TO" a line, or with
  // -0 records of FROM, TO and "rename", each field ending in NUL.
  void PrintRenames(const std::vector<Rename>& renames) const {
    for (const Rename& rename : renames) {
      if (options_.null) {
        const std::string record = rename.from + '\0' + rename.to + '\0' + "rename" + '\0';
        std::fwrite(record.data(), 1, record.size(), stdout);
        continue;
      }
      const std::string line = Quoted(rename.from) + " -> " + Quoted(rename.to) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }

  // Never over a name that is there: a name that becomes one already taken
  // fails, and keeps its own.
  // A file's backups go with it, so that --undo finds them under its new name.
  void RenameAll(const std::vector<Rename>& renames) {
    for (const Rename& rename : renames) {
      const auto backups = convert::BackupsRenamed(rename.from, rename.to, options_.backup_suffix);
      if (!RenameOne(rename.from, rename.to)) continue;
      ++renamed_;
      struct stat renamed;
      if (::lstat(rename.to.c_str(), &renamed) != 0 || !S_ISREG(renamed.st_mode)) continue;
      for (const auto& [from, to] : backups) RenameOne(from, to);
    }
  }

  bool RenameOne(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    console_.FileError(from, FailureMessage(text::kRenameFailed, errno) + " (" + Quoted(to) + ")");
    ++tally_.failed;
    return false;
  }

  // The renames on the disk: each folder flushed.
  void Sync(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      if (::fsync(fd) != 0 && errno != EINVAL) {
        console_.FileError(folder, FailureMessage(text::kWriteFailed, errno));
        ++tally_.failed;
      }
      ::close(fd);
    }
  }

  void Summary(std::size_t jobs) {
    std::string summary;
    if (options_.undo) {
      summary = WithNumber(text::kRestored, static_cast<std::uint64_t>(tally_.done.load())) + "\n" +
                WithNumber(text::kNotRestored, static_cast<std::uint64_t>(tally_.failed.load())) +
                "\n";
    } else {
      summary = RunSummary(tally_.done, tally_.failed) + "\n";
      if (tally_.skipped > 0) {
        summary +=
            WithNumber(text::kSkips, static_cast<std::uint64_t>(tally_.skipped.load())) + "\n";
      }
      if (renamed_ > 0) summary += WithNumber(text::kRenamed, renamed_) + "\n";
      if (tally_.with_replacements > 0) {
        summary += WithNumber(text::kFilesWithReplacements,
                              static_cast<std::uint64_t>(tally_.with_replacements.load())) +
                   "\n";
      }
      if (!settings_.conversion.detect_among.empty()) summary += encodings_.Lines();
    }
    if (StopRequested()) {
      const std::size_t handled = static_cast<std::size_t>(tally_.done + tally_.skipped) +
                                  static_cast<std::size_t>(tally_.failed - unreadable_);
      const std::size_t left = jobs > handled ? jobs - handled : 0;
      summary += WithNumber(text::kInterrupted, left) + "\n";
    }
    console_.Lines(summary);
    if (settings_.json) {
      settings_.json->Summary(tally_.done, tally_.failed, tally_.skipped, tally_.with_replacements,
                              StopRequested());
    }
  }

  const Options& options_;
  Console& console_;
  const RunSettings settings_;
  EncodingTally encodings_;  // -f auto
  Tally tally_;
  int unreadable_ = 0;  // folders that could not be listed, among the failures
  std::uint64_t renamed_ = 0;
};

}  // namespace

int ConvertInPlace(const Options& options, Console& console) {
  return InPlaceRun(options, console).Execute();
}

}  // namespace cli
