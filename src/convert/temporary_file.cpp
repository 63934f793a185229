#include "convert/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "convert/random_name.h"
#include "listing/file_identity.h"

namespace convert {
namespace {

constexpr std::string_view kPrefix = ".quillmere-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;

// An unnamed file is given a name through /proc, which a process without
// privileges may link from.
bool CanLinkUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

Outcome PlaceFailed(Step step, int error) {
  Outcome outcome;
  outcome.status = Status::kCannotWrite;
  outcome.step = step;
  outcome.error = error;
  return outcome;
}

}  // namespace

std::string NewTemporaryName() { return RandomName(kPrefix, kSuffix); }

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kPrefix.size() + kHexDigits + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  for (const char c : name.substr(kPrefix.size(), kHexDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) {
    if (!name_.empty()) ::unlinkat(folder_fd_, name_.c_str(), 0);
    ::close(fd_);
  }
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

int TemporaryFile::Create(const std::string& folder, mode_t mode) {
  const int folder_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return errno;
  const int error = Create(folder_fd, mode);
  ::close(folder_fd);
  return error;
}

int TemporaryFile::Create(int folder_fd, mode_t mode) {
  folder_fd_ = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (folder_fd_ < 0) return errno;
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  if (CanLinkUnnamedFiles()) {
    fd_ = ::openat(folder_fd_, ".", flags | O_TMPFILE, mode);
    if (fd_ >= 0) {
      (void)::flock(fd_, LOCK_EX | LOCK_NB);  // none can know it yet
      return 0;
    }
    // File systems without unnamed files (FUSE, NFS, older kernels) say so in
    // one of these ways; any other error is the folder's.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = NewTemporaryName();
    const int fd = ::openat(folder_fd_, name.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // A cleaner that found the file in the moment before the lock holds it
    // now, or has removed it already: this one leaves it to the cleaner and
    // takes another name.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    struct stat made, named;
    if (!locked || ::fstat(fd, &made) != 0 ||
        ::fstatat(folder_fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !listing::SameFile(made, named)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    name_ = std::move(name);
    return 0;
  }
  return EEXIST;
}

int TemporaryFile::LinkUnder(const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  return ::linkat(AT_FDCWD, self.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
}

Outcome TemporaryFile::Place(const std::string& name, bool replace) {
  if (name_.empty()) {
    // Unnamed: linked straight under a free name; over a file, first under a
    // hidden name, then renamed.
    if (!replace) {
      const int error = LinkUnder(name);
      if (error == 0) return Outcome{};
      if (error != EEXIST) return PlaceFailed(Step::kRename, error);
    }
    for (int attempt = 0;; ++attempt) {
      std::string hidden = NewTemporaryName();
      const int error = LinkUnder(hidden);
      if (error == 0) {
        name_ = std::move(hidden);
        break;
      }
      if (error != EEXIST || attempt == 8) return PlaceFailed(Step::kRename, error);
    }
  }
  if (::renameat(folder_fd_, name_.c_str(), folder_fd_, name.c_str()) != 0) {
    return PlaceFailed(Step::kRename, errno);
  }
  name_.clear();
  return Outcome{};
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
  const int folder_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return;
  RemoveStaleTemporaryFiles(folder_fd);
  ::close(folder_fd);
}

void RemoveStaleTemporaryFiles(int folder) {
  const int folder_fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return;
  DIR* const dir = ::fdopendir(folder_fd);
  if (dir == nullptr) {
    ::close(folder_fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const int fd = ::openat(folder_fd, entry->d_name,
                            O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat opened, named;
    // Held by its maker: the lock is refused. Still the same file under its
    // name once locked: removed (a maker that had not locked it yet finds its
    // name gone, and takes another).
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        listing::IdentityOf(named) == listing::IdentityOf(opened)) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace convert
