#include "convert/destination_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

#include "convert/conversion_run.h"
#include "listing/file_identity.h"

namespace convert {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return listing::IdentityOf(a) == listing::IdentityOf(b);
}

// Waits for an exclusive lock. A file system that has no locks is written without.
void LockExclusively(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

}  // namespace

int DestinationFile::OpenForWriting() {
  // Non-blocking: a FIFO without a reader fails at once instead of hanging.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  created_ = false;
  int fd = ::open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    created_ = true;
    return fd;
  }
  if (errno != EEXIST) return -1;
  fd = ::open(path_.c_str(), flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  // A link to a file that is not there yet: it is created where the link points.
  return ::open(path_.c_str(), flags | O_CREAT, 0666);
}

bool DestinationFile::Open(const std::string& path, const struct stat& source) {
  path_ = path;
  // What is there already is looked at first, so that a device is never opened.
  struct stat named;
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return false;

  // The name is claimed before anything is opened, so that a name the run has
  // written in another letter case is never created.
  ConversionRun* const run = ConversionRun::Active();
  if (run && !run->ClaimName(path)) return false;
  // A conversion that failed while this one waited for the lock removes the file
  // it created: the name is then opened again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = OpenForWriting();
    if (fd < 0) break;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || SameFile(opened, source) ||
        (!created_ && (opened.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) ||
        (run && !run->ClaimFile(opened))) {
      ::close(fd);
      break;
    }
    LockExclusively(fd);
    struct stat locked;
    const bool removed = ::fstat(fd, &locked) == 0 && locked.st_nlink == 0;
    if (removed || (locked.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
      if (run) run->ReleaseFile(opened);
      ::close(fd);
      if (removed) continue;
      break;
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    run_ = run;
    fd_ = fd;
    opened_ = opened;
    return true;
  }
  if (run) run->ReleaseName(path);
  return false;
}

bool DestinationFile::Keep() {
  if (run_) run_->Wrote(fd_, opened_);
  // A second descriptor keeps the lock while closing the first reports whether
  // the write reached the file system (NFS and FUSE tell only then).
  const int held = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  const bool closed = ::close(fd_) == 0;
  fd_ = held;
  if (!closed) {
    Discard();
    struct stat named;  // no second descriptor: the file is removed by its name
    if (held < 0 && created_ && ::lstat(path_.c_str(), &named) == 0 && SameFile(named, opened_)) {
      ::unlink(path_.c_str());
    }
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return true;
}

void DestinationFile::Discard() {
  if (fd_ < 0) return;
  std::ignore = ::ftruncate(fd_, 0);  // the file is removed or left empty either way
  struct stat named;
  if (created_ && ::lstat(path_.c_str(), &named) == 0 && SameFile(named, opened_)) {
    ::unlink(path_.c_str());
  }
  if (run_) {
    run_->ReleaseFile(opened_);
    run_->ReleaseName(path_);
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace convert
