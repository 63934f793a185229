#include "convert/destination.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>
#include <utility>

#include "convert/file_lock.h"
#include "listing/file_identity.h"
#include "listing/path.h"

namespace convert {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

bool HasWriteBit(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

Destination::Destination(std::string path, const struct stat& source, DestinationClaims* claims,
                         Observer& observer, bool keep_times)
    : path_(std::move(path)),
      source_(source),
      claims_(claims),
      observer_(observer),
      keep_times_(keep_times) {}

Destination::~Destination() {
  if (!committed_) {
    if (in_place_fd_ >= 0) std::ignore = ::ftruncate(in_place_fd_, 0);
    if (claims_ && existing_) claims_->ReleaseFile(*existing_);
    if (claims_ && claimed_name_) claims_->ReleaseName(path_, folder_fd_);
  }
  if (in_place_fd_ >= 0) ::close(in_place_fd_);
  if (existing_fd_ >= 0) ::close(existing_fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

Outcome Destination::Refuse(Status status, Step step, int error, Refusal refusal) {
  Outcome outcome;
  outcome.status = status;
  outcome.step = step;
  outcome.error = error;
  outcome.refusal = refusal;
  return outcome;
}

bool Destination::Lock(int fd, Outcome& outcome) {
  if (WaitForLock(fd, observer_, static_cast<std::uint64_t>(source_.st_size))) return true;
  outcome = Refuse(Status::kStopped, Step::kNone, 0);
  return false;
}

bool Destination::OpenExisting(Outcome& outcome) {
  // Another conversion that replaced the file while this one waited for its
  // lock leaves the old one without a name: the name is then opened again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::openat(folder_fd_, name_.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder_fd_, name_.c_str(), O_WRONLY | kOpenFlags);
    if (fd < 0) {
      if (errno == ENOENT) return true;  // nothing there: a new file
      outcome = Refuse(Status::kCannotCreate, Step::kCreate, errno == ELOOP ? ELOOP : errno);
      return false;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
      outcome = Refuse(Status::kCannotCreate, Step::kCreate, errno);
      ::close(fd);
      return false;
    }
    const Refusal refusal = !S_ISREG(opened.st_mode)             ? Refusal::kNotARegularFile
                            : listing::SameFile(opened, source_) ? Refusal::kIsTheSource
                            : !HasWriteBit(opened)               ? Refusal::kNoWriteBit
                                                                 : Refusal::kNone;
    if (refusal != Refusal::kNone) {
      outcome = Refuse(Status::kCannotCreate, Step::kCreate, S_ISDIR(opened.st_mode) ? EISDIR : 0,
                       refusal);
      ::close(fd);
      return false;
    }
    if (claims_ && !claims_->ClaimFile(opened)) {
      outcome = Refuse(Status::kRefusedByRun, Step::kCreate, 0);
      ::close(fd);
      return false;
    }
    if (!Lock(fd, outcome)) {
      if (claims_) claims_->ReleaseFile(opened);
      ::close(fd);
      return false;
    }
    struct stat locked, named;
    if (::fstat(fd, &locked) == 0 && locked.st_nlink > 0 &&
        ::fstatat(folder_fd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        listing::SameFile(named, locked)) {
      existing_fd_ = fd;
      existing_ = locked;
      return true;
    }
    if (claims_) claims_->ReleaseFile(opened);
    ::close(fd);
  }
  outcome = Refuse(Status::kCannotCreate, Step::kLock, EBUSY);
  return false;
}

int Destination::OpenInPlace(Outcome& outcome) {
  in_place_ = true;
  const int fd = ::openat(folder_fd_, name_.c_str(), O_WRONLY | kOpenFlags);
  struct stat opened;
  if (fd < 0 || ::fstat(fd, &opened) != 0 || !listing::SameFile(opened, *existing_)) {
    outcome = Refuse(Status::kCannotCreate, Step::kCreate, fd < 0 ? errno : EBUSY);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    outcome = Refuse(Status::kCannotWrite, Step::kWrite, errno);
    ::close(fd);
    return -1;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  in_place_fd_ = fd;
  return fd;
}

int Destination::Open(Outcome& outcome) {
  // What is there is looked at first, so that a device is never opened.
  struct stat named;
  const std::optional<std::string> target = listing::ResolveLinks(path_, &named);
  if (!target) {
    outcome = Refuse(Status::kCannotCreate, Step::kCreate, ELOOP);
    return -1;
  }
  target_ = *target;
  if (named.st_mode != 0 && !S_ISREG(named.st_mode)) {
    outcome = Refuse(Status::kCannotCreate, Step::kCreate, S_ISDIR(named.st_mode) ? EISDIR : 0,
                     Refusal::kNotARegularFile);
    return -1;
  }
  // From here on the folder is the one opened now, whatever its path leads to
  // later: the run checks this folder, and the file is written into it.
  folder_fd_ = ::open(listing::ParentPath(target_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    outcome = Refuse(Status::kCannotCreate, Step::kCreate, errno);
    return -1;
  }
  name_ = listing::BaseName(target_);
  // The name is claimed before anything is opened in the folder, so that a
  // name the run has written in another letter case is never created.
  if (claims_) {
    if (!claims_->ClaimName(path_, folder_fd_)) {
      outcome = Refuse(Status::kRefusedByRun, Step::kCreate, 0);
      return -1;
    }
    claimed_name_ = true;
  }
  // A file that appears once this has looked is replaced like one that was
  // there, without its checks: the rename never writes into it.
  if (named.st_mode != 0 && !OpenExisting(outcome)) return -1;
  if (existing_ && ::faccessat(folder_fd_, name_.c_str(), W_OK, AT_EACCESS) != 0) {
    outcome = Refuse(Status::kCannotCreate, Step::kCreate, errno);
    return -1;
  }
  if (existing_ && existing_->st_nlink > 1) return OpenInPlace(outcome);

  if (claims_) claims_->WillWriteIn(folder_fd_);
  // A new file: the source's permission bits, so that a private file stays
  // private, and always readable and writable by its owner, so that converting
  // a read-only source again replaces its conversion.
  const mode_t mode = S_IRUSR | S_IWUSR | (existing_ ? 0 : source_.st_mode & 0777);
  if (const int error = temporary_.Create(folder_fd_, mode)) {
    // A folder that takes no new file, with a writable file in it, has that
    // file written in place, as before.
    if (existing_ && error == EACCES) return OpenInPlace(outcome);
    outcome = Refuse(Status::kCannotCreate, Step::kCreate, error);
    return -1;
  }
  return temporary_.fd();
}

Outcome Destination::Commit() {
  const int fd = in_place_ ? in_place_fd_ : temporary_.fd();
  if (!in_place_ && existing_) {
    std::ignore = ::fchown(fd, existing_->st_uid, existing_->st_gid);
    if (::fchmod(fd, existing_->st_mode & 07777) != 0) {
      return Refuse(Status::kCannotWrite, Step::kWrite, errno);
    }
    // On the disk before it takes the old file's place: a power cut cannot
    // lose both.
    if (::fsync(fd) != 0) return Refuse(Status::kCannotWrite, Step::kWrite, errno);
  }
  if (keep_times_) {
    const struct timespec times[2] = {source_.st_atim, source_.st_mtim};
    (void)::futimens(fd, times);
  }
  // NFS and FUSE report a failed write only when a descriptor is closed: one
  // is closed now, while another keeps the file open and locked.
  const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (second >= 0) {
    const bool closed = ::close(second) == 0;
    if (!closed && errno != EINTR) return Refuse(Status::kCannotWrite, Step::kWrite, errno);
  }
  if (!in_place_) {
    const Outcome placed = temporary_.Place(name_, existing_.has_value());
    if (!placed.Written()) return placed;
  }
  struct stat written;
  if (claims_ && ::fstat(fd, &written) == 0) claims_->Wrote(fd, written);
  committed_ = true;
  return Outcome{};
}

}  // namespace convert
