// SOURCE an archive: its entries a folder tree, as a folder is with -r, each
// file the mask lists converted into DEST under its path there.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/archive_reader.h"
#include "cli/commands.h"
#include "cli/destination_folders.h"
#include "cli/encoding_tally.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/json_report.h"
#include "cli/outcome_message.h"
#include "cli/texts.h"
#include "convert/destination.h"
#include "convert/notices.h"
#include "convert/stream_conversion.h"
#include "listing/case_fold.h"
#include "listing/file_mask.h"
#include "listing/name_in_utf8.h"
#include "listing/path.h"

namespace cli {
namespace {

class StopObserver final : public convert::Observer {
 public:
  bool Continue(std::uint64_t, std::uint64_t) override { return !StopRequested(); }
};

// The entry's path made clean ("./" and empty names dropped), or why it is
// not written: it would leave DEST (absolute, "..").
struct EntryPath {
  std::string path;
  bool leaves = false;  // absolute, or through ".."
  bool hidden = false;  // a name of it begins with "."
};

EntryPath CleanEntryPath(std::string_view raw) {
  EntryPath clean;
  clean.leaves = raw.starts_with('/');
  for (const std::string_view name : listing::NamesOf(raw)) {
    if (name == "..") clean.leaves = true;
    if (name.starts_with('.')) clean.hidden = true;
    if (!clean.path.empty()) clean.path += '/';
    clean.path += name;
  }
  return clean;
}

class ArchiveRun {
 public:
  ArchiveRun(const Options& options, Console& console, const std::string& archive,
             const struct stat& status)
      : options_(options),
        console_(console),
        archive_(archive),
        status_(status),
        mask_(options.FileMask()),
        names_(DestinationNames(options)) {}

  int Execute(ArchiveReader& reader, const std::string& destination) {
    if (json_ && !options_.dry_run) json_->Begin(archive_, destination);
    std::vector<FileJob> plan;
    ArchiveEntry entry;
    for (;;) {
      if (StopRequested()) break;
      const ArchiveReader::Next next = reader.NextEntry(entry);
      if (next == ArchiveReader::Next::kEnd) break;
      if (next == ArchiveReader::Next::kBroken) {
        Fail(archive_, std::string(text::kReadFailed) + ": " + reader.Error(), "read:damaged");
        break;
      }
      const EntryPath clean = CleanEntryPath(entry.path);
      const std::string shown = listing::JoinPath(archive_, clean.path);
      if (entry.kind == ArchiveEntry::Kind::kFolder || clean.path.empty()) continue;
      if (clean.leaves) {
        Fail(listing::JoinPath(archive_, entry.path), text::kLeavesDestination,
             "open:leaves-destination");
        continue;
      }
      if (clean.hidden || entry.kind == ArchiveEntry::Kind::kOther) continue;
      if (mask_.MatchCount(listing::FoldCase(listing::BaseName(clean.path))) == 0) continue;
      if (entry.kind == ArchiveEntry::Kind::kLink) {
        Fail(shown, text::kArchiveLink, "open:link");
        continue;
      }
      const std::string target = listing::JoinPath(
          destination, names_ ? listing::PathInUtf8(clean.path, options_.NamesFrom()) : clean.path);
      if (options_.dry_run) {
        plan.push_back({shown, target, listing::ParentPath(target)});
        continue;
      }
      // An archive may hold one path twice, and two names may become one:
      // the first is written, never overwritten by the second.
      if (!written_.insert(listing::FoldCase(target)).second) {
        Fail(shown, text::kSameNameWritten, "create:claimed-by-run");
        continue;
      }
      if (entry.encrypted) {
        Fail(shown, text::kEncrypted, "read:encrypted");
        continue;
      }
      if (const int error = folders_.Make(listing::ParentPath(target))) {
        Fail(target, FailureMessage(text::kFolderCreateFailed, error),
             std::string("create:") + ::strerrorname_np(error));
        continue;
      }
      ConvertEntry(reader, entry, shown, target);
    }
    if (options_.dry_run)
      return std::max(PrintPlan(plan, options_, false), failures_ > 0 ? kFileFailed : 0);
    folders_.RemoveEmpty();
    std::string summary = RunSummary(successes_, failures_) + "\n";
    if (!options_.conversion.detect_among.empty()) summary += encodings_.Lines();
    console_.Lines(summary);
    if (json_) json_->Summary(successes_, failures_, 0, with_replacements_, StopRequested());
    if (StopRequested()) return StopStatus();
    return failures_ > 0 ? kFileFailed : kSucceeded;
  }

 private:
  // error: the failure's name in --json's records.
  void Fail(const std::string& path, std::string_view message, std::string_view error) {
    console_.FileError(path, message);
    ++failures_;
    if (json_) json_->File(path, {}, JsonReport::Result::kFailed, message, nullptr, error);
  }

  // The entry's bytes flow through a pipe from a thread that reads the archive
  // into the conversion; the file is put in place only when all of them came.
  void ConvertEntry(ArchiveReader& reader, const ArchiveEntry& entry, const std::string& shown,
                    const std::string& target) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      Fail(shown, FailureMessage(text::kReadFailed, errno), "read:pipe");
      return;
    }
    const int read_end = ends[0];
    bool copied = false;
    std::thread feeder;
    try {
      feeder = std::thread([&, write_end = ends[1]] {
        copied = reader.CopyTo(write_end);
        ::close(write_end);
      });
    } catch (const std::system_error&) {
      ::close(ends[0]);
      ::close(ends[1]);
      Fail(shown, text::kOutOfMemory, "convert:no-memory");
      return;
    }
    // The entry stands as its source: its permission bits and time, and the
    // archive's device and inode, so that the archive itself is never replaced.
    struct stat source = status_;
    source.st_mode = S_IFREG | entry.permissions;
    source.st_size = static_cast<off_t>(entry.size);
    source.st_mtim = {entry.modified, 0};
    source.st_atim = source.st_mtim;
    StopObserver observer;
    convert::Destination out(target, source, nullptr, observer, options_.keep_time);
    const convert::StreamSource stream{read_end, entry.size, false};
    convert::Outcome outcome = convert::ConvertStream(
        stream, options_.conversion, [&](convert::Outcome& failure) { return out.Open(failure); },
        observer);
    // A conversion that ended early leaves the feeder a pipe without a reader.
    ::close(read_end);
    feeder.join();
    if (!copied && (outcome.Written() || outcome.status == convert::Status::kUnreadable)) {
      Fail(shown, std::string(text::kReadFailed) + ": " + reader.Error(), "read:damaged");
      return;
    }
    if (outcome.Written()) {
      const std::uint64_t replaced = outcome.replaced, four_byte = outcome.four_byte_sequences;
      const code_pages::Encoding encoding = outcome.encoding;
      outcome = out.Commit();
      outcome.replaced = replaced;
      outcome.four_byte_sequences = four_byte;
      outcome.encoding = encoding;
    }
    outcome.path = outcome.ConcernsTheSource() ? shown : target;
    encodings_.Count(outcome);
    if (outcome.Written()) {
      ++successes_;
      if (outcome.replaced > 0) ++with_replacements_;
    } else if (outcome.status != convert::Status::kStopped) {
      ++failures_;
    }
    const std::string message = OutcomeMessage(outcome);
    if (!message.empty()) console_.FileError(outcome.path, message);
    const std::string replaced = ReplacedMessage(outcome);
    if (!replaced.empty()) console_.FileError(shown, replaced);
    if (json_) ReportToJson(*json_, FileJob{shown, target, {}, 0}, outcome, message + replaced);
  }

  const Options& options_;
  Console& console_;
  const std::string archive_;
  const struct stat status_;
  const listing::FileMask mask_;
  const NameMap names_;
  DestinationFolders folders_;
  std::set<std::u32string> written_;  // the destinations, letter case folded
  JsonReport* const json_ = options_.json_report;
  EncodingTally encodings_;  // -f auto
  int successes_ = 0;
  int failures_ = 0;
  int with_replacements_ = 0;
};

}  // namespace

int ConvertArchive(const Options& options, Console& console, const std::string& archive,
                   const struct stat& status, ArchiveReader& reader) {
  if (options.destination == "-") {
    console.UsageError(text::kWithArchive);
    return kCannotStart;
  }
  const std::string destination = listing::KernelPath(options.destination);
  struct stat there;
  if (::stat(destination.c_str(), &there) == 0 && !S_ISDIR(there.st_mode)) {
    console.FileError(destination, FailureMessage(text::kFolderCreateFailed, ENOTDIR));
    return kCannotStart;
  }
  return ArchiveRun(options, console, archive, status).Execute(reader, destination);
}

}  // namespace cli
