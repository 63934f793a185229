/*
 * Converts a batch of files and decides for each destination whether the run may write it. The
 * constructor records the sources by identity and path, then learns from a short-lived probe file
 * whether the destination folder shows a source folder or ignores letter case. Convert hands the
 * run itself to ConvertFile as its claims and counts the outcome; a Flush afterwards covers the
 * file systems recorded by then. Members declared before mutex_ are set during construction and
 * only read later, without a lock. mutex_ is not recursive, so RuleOf, which locks it, has to be
 * called without it held.
 */
#include "run/conversion_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "convert/file_conversion.h"
#include "convert/random_name.h"
#include "convert/temporary_file.h"
#include "listing/case_fold.h"
#include "listing/path.h"

namespace run {
namespace {

std::string InCapitals(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// Makes an empty probe file of a fresh name in the folder open as folder_fd, and
// returns its name, or nothing when none can be made.
std::optional<std::string> MakeProbe(int folder_fd) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string name = convert::RandomName(".quillmere-probe-", "");
    const int probe =
        ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (probe >= 0) {
      ::close(probe);
      return name;
    }
    // Only a name already taken is worth another try; any other error, such as a read-only folder,
    // ends the loop.
    if (errno != EEXIST) break;
  }
  return std::nullopt;
}

// The probe's name in capitals finds it: the folder ignores letter case.
bool FindsInCapitals(int folder_fd, const std::string& probe) {
  struct stat status;
  // The probe's prefix holds lower-case letters, so the capitals spell a different name, which a
  // case-sensitive folder does not find.
  return ::fstatat(folder_fd, InCapitals(probe).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

ConversionRun::ConversionRun(const std::string& source_folder,
                             const std::string& destination_folder,
                             const std::vector<std::string>& sources)
    : previous_(convert::SetActiveClaims(this)) {
  std::set<std::string> folders;
  for (const std::string& source : sources) {
    if (const auto identity = listing::IdentityOf(source)) sources_.insert(*identity);
    const std::string clean = listing::CleanPath(source);
    if (folders.insert(listing::ParentPath(clean)).second) {
      source_folders_.push_back(listing::ParentPath(clean));
    }
    source_paths_.insert(clean);
  }
  destination_folder_fd_ =
      ::open(destination_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  const auto source_identity = listing::IdentityOf(source_folder);
  struct stat destination;
  if (destination_folder_fd_ >= 0 && ::fstat(destination_folder_fd_, &destination) == 0) {
    devices_.insert(destination.st_dev);
    destination_device_ = destination.st_dev;
    flush_through_.push_back(destination_folder_fd_);
    if (source_identity && *source_identity == listing::IdentityOf(destination)) {
      destination_is_source_ = true;
    }
  }
  // The comparison by name still works when the destination could not be opened.
  if (listing::CleanPath(source_folder) == listing::CleanPath(destination_folder)) {
    destination_is_source_ = true;
  }
  FolderRule top;
  // Probe sets ignores_case_ and may set destination_is_source_, so the steps below, Key among
  // them, must come after it.
  if (!destination_is_source_ && destination_folder_fd_ >= 0) top.mirrors = Probe(source_folder);
  top.folds_case = ignores_case_;
  destination_mirrors_ = !top.mirrors.empty();
  if (destination_folder_fd_ >= 0) rules_[listing::IdentityOf(destination)] = top;
  if (destination_is_source_) {
    // Joining an empty name leaves the closing slash, so that /data/in2/a is not taken for a file
    // below /data/in.
    const std::string source_prefix = listing::JoinPath(listing::CleanPath(source_folder), "");
    destination_prefix_ = listing::JoinPath(listing::CleanPath(destination_folder), "");
    for (const std::string& source : sources) {
      const std::string clean = listing::CleanPath(source);
      if (clean.starts_with(source_prefix)) {
        source_names_.insert(Key(std::string_view(clean).substr(source_prefix.size())));
      }
    }
  }
}

ConversionRun::~ConversionRun() {
  // Puts back the claims that were active before, so nested runs must end in reverse order.
  convert::SetActiveClaims(previous_);
  for (const int fd : flush_through_) ::close(fd);
}

std::string ConversionRun::Probe(const std::string& source_folder) {
  const std::optional<std::string> name = MakeProbe(destination_folder_fd_);
  if (!name) return {};  // none can be made: case is then ignored
  struct stat status;
  // The probe was made in the destination, so its name turning up in the source folder means that
  // both show the same files. This and the lookups below need the probe in place, hence the unlink
  // comes last.
  destination_is_source_ = ::lstat(listing::JoinPath(source_folder, *name).c_str(), &status) == 0;
  ignores_case_ = FindsInCapitals(destination_folder_fd_, *name);
  const std::string mirrors = destination_is_source_
                                  ? std::string()
                                  : MirroredSourceFolder(*name, listing::CleanPath(source_folder));
  ::unlinkat(destination_folder_fd_, name->c_str(), 0);
  return mirrors;
}

std::string ConversionRun::MirroredSourceFolder(const std::string& name,
                                                const std::string& looked_in) const {
  for (const std::string& folder : source_folders_) {
    if (folder == looked_in) continue;
    struct stat status;
    if (::lstat(listing::JoinPath(folder, name).c_str(), &status) == 0) return folder;
  }
  return {};
}

ConversionRun::FolderRule ConversionRun::RuleOf(int folder_fd) {
  struct stat status;
  if (::fstat(folder_fd, &status) != 0) return FolderRule{true, {}};
  const listing::FileIdentity identity = listing::IdentityOf(status);
  {
    std::lock_guard lock(mutex_);
    if (const auto found = rules_.find(identity); found != rules_.end()) return found->second;
  }
  FolderRule rule{ignores_case_, {}};
  // A folder of another file system, or any folder of a mirror's, is probed.
  if (status.st_dev != destination_device_ || destination_mirrors_) {
    if (const std::optional<std::string> name = MakeProbe(folder_fd)) {
      rule.folds_case = ignores_case_ || FindsInCapitals(folder_fd, *name);
      rule.mirrors = MirroredSourceFolder(*name, {});
      ::unlinkat(folder_fd, name->c_str(), 0);
    }
  }
  std::lock_guard lock(mutex_);
  // The lock is not held while probing, so two threads may probe the same folder; emplace keeps
  // the first rule and both get that one.
  return rules_.emplace(identity, rule).first->second;
}

bool ConversionRun::Flush() {
  std::lock_guard lock(mutex_);
  bool flushed = true;
  // syncfs stands left of && so that it runs for each descriptor, even after one has failed.
  for (const int fd : flush_through_) flushed = ::syncfs(fd) == 0 && flushed;
  return flushed;
}

bool ConversionRun::FlushAndCount() {
  if (Flush()) return true;
  ++failures_;
  return false;
}

convert::Outcome ConversionRun::Convert(const std::string& source, const std::string& destination,
                                        convert::Observer* observer, bool keep_times,
                                        const convert::Conversion& conversion) {
  convert::FileRequest request;
  request.source = source;
  request.destination = destination;
  request.observer = observer;
  request.claims = this;
  request.keep_times = keep_times;
  request.conversion = conversion;
  convert::Outcome outcome = convert::ConvertFile(request);
  switch (outcome.status) {
    case convert::Status::kWritten:
      ++successes_;
      if (outcome.replaced > 0) ++with_replacements_;
      break;
    case convert::Status::kStopped:
      break;
    case convert::Status::kSkipped:
      ++skipped_;
      break;
    default:
      ++failures_;
      break;
  }
  return outcome;
}

void ConversionRun::WillWriteIn(int folder_fd) {
  struct stat status;
  if (::fstat(folder_fd, &status) != 0) return;
  {
    std::lock_guard lock(mutex_);
    // The folder is marked before the cleaning starts, and by identity, so it is cleaned at most
    // once in a run, whichever path leads to it.
    if (!cleaned_.insert(listing::IdentityOf(status)).second) return;
  }
  convert::RemoveStaleTemporaryFiles(folder_fd);
}

std::u32string ConversionRun::NameKey(const std::string& destination) const {
  return listing::FoldCase(destination);
}

std::u32string ConversionRun::Key(std::string_view name) const {
  if (ignores_case_) return listing::FoldCase(name);
  // Bytes are widened one by one, not decoded; the result serves only for comparison with other
  // keys made here.
  return std::u32string(name.begin(), name.end());
}

bool ConversionRun::ClaimName(const std::string& destination, int folder_fd) {
  const std::string clean = listing::CleanPath(destination);
  if (destination_is_source_) {
    if (clean.starts_with(destination_prefix_) &&
        source_names_.contains(Key(std::string_view(clean).substr(destination_prefix_.size())))) {
      return false;
    }
  }
  const FolderRule rule = RuleOf(folder_fd);
  // Into a mirror of a source folder: never onto a source seen through it.
  if (!rule.mirrors.empty() &&
      source_paths_.contains(listing::JoinPath(rule.mirrors, listing::BaseName(clean)))) {
    return false;
  }
  // Where letter case counts, names are not recorded; a file already written is then recognised by
  // ClaimFile.
  if (!rule.folds_case) return true;
  const std::u32string key = NameKey(destination);
  std::lock_guard lock(mutex_);
  // Test and claim are one step under the lock: once /out/a.txt is claimed, /out/A.txt gets false
  // from whichever thread asks.
  return written_names_.insert(key).second;
}

bool ConversionRun::ClaimFile(const struct stat& existing) {
  const listing::FileIdentity identity = listing::IdentityOf(existing);
  if (sources_.contains(identity)) return false;
  std::lock_guard lock(mutex_);
  const auto [entry, inserted] = written_.try_emplace(identity, existing.st_ctim);
  if (inserted) return true;
  const struct timespec& changed = entry->second;
  // An equal change time means the file is still the run's own. With 100.5 s recorded, a file
  // showing 100.5 is refused, while one showing 101.2 is claimed afresh under its new time.
  if (changed.tv_sec == existing.st_ctim.tv_sec && changed.tv_nsec == existing.st_ctim.tv_nsec) {
    return false;
  }
  entry->second = existing.st_ctim;
  return true;
}

void ConversionRun::ReleaseName(const std::string& destination, int folder_fd) {
  if (!RuleOf(folder_fd).folds_case) return;
  // The key folds the path as given, so the caller has to pass the string it claimed.
  const std::u32string key = NameKey(destination);
  std::lock_guard lock(mutex_);
  written_names_.erase(key);
}

void ConversionRun::ReleaseFile(const struct stat& existing) {
  std::lock_guard lock(mutex_);
  written_.erase(listing::IdentityOf(existing));
}

void ConversionRun::Wrote(int fd, const struct stat& status) {
  std::lock_guard lock(mutex_);
  // Writing moves a file's change time, so the time stored at the claim is replaced; otherwise
  // ClaimFile would take the run's own output for another program's.
  written_.insert_or_assign(listing::IdentityOf(status), status.st_ctim);
  if (devices_.contains(status.st_dev)) return;
  // The copy stays open for Flush after the caller closes fd. When it cannot be made, the device
  // stays unrecorded, and the next file written there tries again.
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) return;
  devices_.insert(status.st_dev);
  flush_through_.push_back(kept);
}

}  // namespace run
