/*
 * Keeps a batch's conversions from landing on its sources or on each other, and flushes the file
 * systems they wrote to. The constructor settles how the two folders relate and fills the source
 * sets, which the claims read without the lock; the records of written files and names change
 * under mutex_. A conversion claims its name, then the file it opened, and gives both back if it
 * fails, so a successful one stays claimed until the run ends.
 */
#include "convert/conversion_run.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "listing/case_fold.h"
#include "listing/path.h"

namespace convert {
namespace {

std::atomic<ConversionRun*> active_run{nullptr};

// A hidden name no other file has: ".quillmere-probe-" and 16 random hex digits,
// in small letters.
std::string ProbeName() {
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) {
    static std::atomic<std::uint64_t> counter{0};
    random = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter ^
             reinterpret_cast<std::uintptr_t>(&random);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
  return std::string(".quillmere-probe-") + hex;
}

std::string InCapitals(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

ConversionRun::ConversionRun(const std::string& source_folder,
                             const std::string& destination_folder,
                             const std::vector<std::string>& sources)
    : previous_(active_run.exchange(this)) {
  for (const std::string& source : sources) {
    if (const auto identity = listing::IdentityOf(source)) sources_.insert(*identity);
  }
  destination_folder_ =
      ::open(destination_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  const auto source_identity = listing::IdentityOf(source_folder);
  struct stat destination;
  if (destination_folder_ >= 0 && ::fstat(destination_folder_, &destination) == 0) {
    devices_.insert(destination.st_dev);
    // flush_through_ now owns this descriptor, and the destructor closes it with the others.
    flush_through_.push_back(destination_folder_);
    if (source_identity && *source_identity == listing::IdentityOf(destination)) {
      destination_is_source_ = true;
    }
  }
  if (listing::CleanPath(source_folder) == listing::CleanPath(destination_folder)) {
    destination_is_source_ = true;
  }
  // When the folders are already known to be the same, ignores_case_ keeps its initial true and
  // names are compared folded.
  if (!destination_is_source_ && destination_folder_ >= 0) Probe(source_folder);
  if (destination_is_source_) {
    // Comes after Probe, because Key folds by the ignores_case_ set there. The prefix ends in a
    // slash, so /a/b does not match /a/bc.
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
  // Nested runs must end in the reverse order of their start, or the wrong run becomes active.
  active_run.store(previous_);
  for (const int fd : flush_through_) ::close(fd);
}

void ConversionRun::Probe(const std::string& source_folder) {
  std::string name;
  int probe = -1;
  for (int attempt = 0; attempt < 4 && probe < 0; ++attempt) {
    name = ProbeName();
    // O_EXCL ensures that the probe is a new file; a name already taken leads to another try, up
    // to four in all.
    probe = ::openat(destination_folder_, name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (probe < 0 && errno != EEXIST) return;  // none can be made: case is then ignored
  }
  if (probe < 0) return;
  ::close(probe);
  struct stat status;
  // Both lookups need the probe still there, so it is removed after them.
  destination_is_source_ = ::lstat(listing::JoinPath(source_folder, name).c_str(), &status) == 0;
  ignores_case_ =
      ::fstatat(destination_folder_, InCapitals(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  ::unlinkat(destination_folder_, name.c_str(), 0);
}

bool ConversionRun::Flush() {
  std::lock_guard lock(mutex_);
  bool flushed = true;
  // syncfs stands before && so that one failure does not keep the remaining file systems from
  // being flushed.
  for (const int fd : flush_through_) flushed = ::syncfs(fd) == 0 && flushed;
  return flushed;
}

ConversionRun* ConversionRun::Active() { return active_run.load(); }

std::u32string ConversionRun::NameKey(const std::string& destination) const {
  return ignores_case_ ? listing::FoldCase(destination) : std::u32string();
}

std::u32string ConversionRun::Key(std::string_view name) const {
  if (ignores_case_) return listing::FoldCase(name);
  // Bytes are widened one by one, not decoded: such a key serves only for comparison with others
  // made here.
  return std::u32string(name.begin(), name.end());
}

bool ConversionRun::ClaimName(const std::string& destination) {
  if (destination_is_source_) {
    const std::string clean = listing::CleanPath(destination);
    if (clean.starts_with(destination_prefix_) &&
        source_names_.contains(Key(std::string_view(clean).substr(destination_prefix_.size())))) {
      return false;
    }
  }
  // Where case counts, a repeated name is left to ClaimFile, which knows the file by device and
  // inode.
  if (!ignores_case_) return true;
  const std::u32string key = NameKey(destination);
  std::lock_guard lock(mutex_);
  // Looking and claiming are one step under the lock: of Song.lrc and song.lrc on two threads, one
  // gets the name. The refused one must not call ReleaseName, which would drop the other's claim.
  return written_names_.insert(key).second;
}

bool ConversionRun::ClaimFile(const struct stat& opened) {
  const listing::FileIdentity identity = listing::IdentityOf(opened);
  if (sources_.contains(identity)) return false;
  std::lock_guard lock(mutex_);
  return written_.insert(identity).second;
}

void ConversionRun::ReleaseName(const std::string& destination) {
  if (!ignores_case_) return;
  const std::u32string key = NameKey(destination);
  std::lock_guard lock(mutex_);
  written_names_.erase(key);
}

void ConversionRun::ReleaseFile(const struct stat& opened) {
  std::lock_guard lock(mutex_);
  written_.erase(listing::IdentityOf(opened));
}

void ConversionRun::Wrote(int fd, const struct stat& opened) {
  std::lock_guard lock(mutex_);
  if (devices_.contains(opened.st_dev)) return;
  // A duplicate stays open for Flush after the caller closes fd. If it cannot be made, the device
  // stays unrecorded and the next file there tries again.
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) return;
  devices_.insert(opened.st_dev);
  flush_through_.push_back(kept);
}

}  // namespace convert
