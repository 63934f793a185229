#include "convert/in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "convert/file_descriptor.h"
#include "convert/file_lock.h"
#include "convert/stream_conversion.h"
#include "convert/temporary_file.h"
#include "listing/file_identity.h"
#include "listing/path.h"

namespace convert {
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
constexpr std::size_t kBlock = std::size_t{1} << 16;

Outcome Failure(Status status, Step step, int error, const std::string& path,
                Refusal refusal = Refusal::kNone) {
  Outcome outcome;
  outcome.status = status;
  outcome.step = step;
  outcome.error = error;
  outcome.refusal = refusal;
  outcome.path = path;
  return outcome;
}

bool SameNamed(const std::string& path, const struct stat& opened) {
  struct stat named;
  return ::lstat(path.c_str(), &named) == 0 && listing::SameFile(named, opened);
}

// Opens the regular file at path, with its status, refusing a symbolic link;
// -1 with the outcome when it cannot be or is refused.
int OpenOwnFile(const std::string& path, struct stat& status, Outcome& outcome) {
  if (::lstat(path.c_str(), &status) != 0) {
    outcome = Failure(errno == ENOENT ? Status::kSourceMissing : Status::kUnreadable, Step::kOpen,
                      errno, path);
    return -1;
  }
  if (S_ISLNK(status.st_mode)) {
    outcome = Failure(Status::kLinked, Step::kOpen, 0, path, Refusal::kSymbolicLink);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    outcome = Failure(Status::kNotARegularFile, Step::kOpen, 0, path);
    return -1;
  }
  const int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) {
    outcome = Failure(errno == ENOENT  ? Status::kSourceMissing
                      : errno == ELOOP ? Status::kLinked
                                       : Status::kUnreadable,
                      Step::kOpen, errno == ELOOP ? 0 : errno, path,
                      errno == ELOOP ? Refusal::kSymbolicLink : Refusal::kNone);
    return -1;
  }
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    outcome = Failure(Status::kNotARegularFile, Step::kOpen, 0, path);
    ::close(fd);
    return -1;
  }
  return fd;
}

// A file with other names is refused, but for the one backup a run that was
// stopped before it replaced the file may have given it.
bool RefuseOtherNames(const std::string& path, const struct stat& status,
                      const InPlaceRequest& request, Outcome& outcome) {
  if (status.st_nlink == 1) return false;
  if (status.st_nlink == 2) {
    const std::string newest = NewestBackup(path, request.backup, request.suffix);
    if (!newest.empty() && SameNamed(newest, status)) return false;
  }
  outcome = Failure(Status::kLinked, Step::kOpen, 0, path, Refusal::kHardLinked);
  return true;
}

// The file may be replaced by this process: it has a write permission bit (a
// file read-only for all stays so, root's runs included) and may be written.
bool MayReplace(const std::string& path, const struct stat& status, Outcome& outcome) {
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    outcome = Failure(Status::kCannotCreate, Step::kCreate, 0, path, Refusal::kNoWriteBit);
    return false;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    outcome = Failure(Status::kCannotCreate, Step::kCreate, errno, path);
    return false;
  }
  return true;
}

// The times, mode and owner of status given to the open file fd, which is then
// flushed to disk and closed once through a second descriptor (NFS and FUSE
// report a failed write only then). 0, or the error number.
int FinishLike(int fd, const struct stat& status, bool keep_times) {
  std::ignore = ::fchown(fd, status.st_uid, status.st_gid);
  if (::fchmod(fd, status.st_mode & 07777) != 0) return errno;
  if (keep_times) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    (void)::futimens(fd, times);
  }
  if (::fsync(fd) != 0) return errno;
  const int second = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (second >= 0 && ::close(second) != 0 && errno != EINTR) return errno;
  return 0;
}

bool WriteWhole(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, bytes, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// A copy of the open file in under name, in the same folder, for a file system
// without hard links. 0, or the error number.
int CopyAs(int in, const struct stat& status, const std::string& name) {
  TemporaryFile copy;
  if (const int error = copy.Create(listing::ParentPath(name), S_IRUSR | S_IWUSR)) return error;
  std::vector<char> block(kBlock);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(in, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    if (!WriteWhole(copy.fd(), block.data(), static_cast<std::size_t>(got))) {
      return errno != 0 ? errno : EIO;
    }
    offset += got;
  }
  if (const int error = FinishLike(copy.fd(), status, true)) return error;
  const Outcome placed = copy.Place(listing::BaseName(name), true);
  return placed.Written() ? 0 : placed.error;
}

// Keeps the original (open as in, named path) under its backup name. 0, or the
// error number with the name it was to take.
int MakeBackup(const std::string& path, int in, const struct stat& status,
               const InPlaceRequest& request, std::string& name) {
  const std::string newest = NewestBackup(path, request.backup, request.suffix);
  if (!newest.empty() && SameNamed(newest, status)) return 0;  // made by a stopped run
  name = NextBackupName(path, request.backup, request.suffix);
  // A second name under a hidden one, renamed onto the backup's name: a simple
  // backup of an earlier conversion is replaced in one step.
  const std::string hidden = listing::JoinPath(listing::ParentPath(path), NewTemporaryName());
  if (::link(path.c_str(), hidden.c_str()) != 0) {
    const int error = errno;
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) {
      return CopyAs(in, status, name);
    }
    return error;
  }
  if (::rename(hidden.c_str(), name.c_str()) != 0) {
    const int error = errno;
    ::unlink(hidden.c_str());
    return error;
  }
  return 0;
}

// Reads what fd holds from its start, comparing it with what arrives on the
// pipe's read end until that ends; the pipe is drained whatever it holds.
bool SameAsPipe(int pipe_in, int fd) {
  std::vector<char> piped(kBlock), held(kBlock);
  bool same = true;
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::read(pipe_in, piped.data(), piped.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (!same) continue;
    for (ssize_t compared = 0; compared < got;) {
      const ssize_t read =
          ::pread(fd, held.data(), static_cast<std::size_t>(got - compared), offset);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0 ||
          std::memcmp(held.data(), piped.data() + compared, static_cast<std::size_t>(read)) != 0) {
        same = false;
        break;
      }
      compared += read;
      offset += read;
    }
  }
  char more;
  return same && ::pread(fd, &more, 1, offset) == 0;
}

// Whether the open file fd holds exactly conversion's text of the open backup:
// the conversion streams through a pipe to a reader that compares. The outcome
// says why when the backup could not be converted.
bool IsConversionOf(int backup, const struct stat& backup_status, int fd,
                    const Conversion& conversion, Observer& observer, Outcome& outcome) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    outcome = Failure(Status::kNoMemory, Step::kNone, errno, {});
    return false;
  }
  const FileDescriptor read_end(ends[0]);
  bool same = false;
  std::thread reader;
  try {
    reader = std::thread([&] { same = SameAsPipe(read_end.get(), fd); });
  } catch (const std::system_error&) {
    ::close(ends[1]);
    outcome = Failure(Status::kNoMemory, Step::kNone, 0, {});
    return false;
  }
  const StreamSource source{backup, static_cast<std::uint64_t>(backup_status.st_size), true};
  outcome = ConvertStream(
      source, conversion, [&](Outcome&) { return ends[1]; }, observer);
  ::close(ends[1]);
  reader.join();
  return outcome.Written() && same;
}

}  // namespace

Outcome ConvertInPlace(const InPlaceRequest& request) {
  const std::string& path = request.path;
  Unobserved unobserved;
  Observer& observer = request.observer ? *request.observer : unobserved;
  Outcome outcome;
  struct stat status;
  const FileDescriptor in(OpenOwnFile(path, status, outcome));
  if (in.get() < 0 || RefuseOtherNames(path, status, request, outcome)) return outcome;
  if (!MayReplace(path, status, outcome)) return outcome;
  if (!WaitForLock(in.get(), observer, static_cast<std::uint64_t>(status.st_size))) {
    return Failure(Status::kStopped, Step::kNone, 0, path);
  }

  TemporaryFile converted;
  const std::string folder = listing::ParentPath(path);
  const StreamSource source{in.get(), static_cast<std::uint64_t>(status.st_size), true};
  outcome = ConvertStream(
      source, request.conversion,
      [&](Outcome& failure) {
        if (const int error = converted.Create(folder, S_IRUSR | S_IWUSR)) {
          failure = Failure(Status::kCannotCreate, Step::kCreate, error, path);
          return -1;
        }
        return converted.fd();
      },
      observer);
  outcome.path = path;
  if (!outcome.Written()) return outcome;
  const std::uint64_t replaced = outcome.replaced, four_byte = outcome.four_byte_sequences;
  const code_pages::Encoding encoding = outcome.encoding;

  if (const int error = FinishLike(converted.fd(), status, request.keep_times)) {
    return Failure(Status::kCannotWrite, Step::kWrite, error, path);
  }
  if (request.backup != BackupControl::kNone) {
    std::string name;
    if (const int error = MakeBackup(path, in.get(), status, request, name)) {
      return Failure(Status::kCannotCreate, Step::kCreate, error, name);
    }
  }
  // Replaced only while its name still leads to the file that was converted.
  if (!SameNamed(path, status)) return Failure(Status::kCannotWrite, Step::kRename, EBUSY, path);
  outcome = converted.Place(listing::BaseName(path), true);
  outcome.path = path;
  if (!outcome.Written()) return outcome;
  outcome.replaced = replaced;
  outcome.four_byte_sequences = four_byte;
  outcome.encoding = encoding;
  return outcome;
}

Outcome UndoInPlace(const InPlaceRequest& request) {
  const std::string& path = request.path;
  Unobserved unobserved;
  Observer& observer = request.observer ? *request.observer : unobserved;
  Outcome outcome;
  struct stat status;
  const FileDescriptor in(OpenOwnFile(path, status, outcome));
  if (in.get() < 0) return outcome;

  const std::string backup = NewestBackup(path, request.backup, request.suffix);
  struct stat backup_status;
  if (backup.empty() || ::lstat(backup.c_str(), &backup_status) != 0 ||
      listing::SameFile(backup_status, status)) {
    return Failure(Status::kSkipped, Step::kNone, 0, path);
  }
  if (RefuseOtherNames(path, status, request, outcome)) return outcome;
  const FileDescriptor original(OpenOwnFile(backup, backup_status, outcome));
  if (original.get() < 0) return outcome;
  if (!MayReplace(path, status, outcome)) return outcome;
  if (!WaitForLock(in.get(), observer, static_cast<std::uint64_t>(backup_status.st_size))) {
    return Failure(Status::kStopped, Step::kNone, 0, path);
  }

  const bool same = IsConversionOf(original.get(), backup_status, in.get(), request.conversion,
                                   observer, outcome);
  // A backup that the conversion refuses (a Unicode mark, a strict
  // conversion's unmapped byte) was never the source of the file.
  if (!outcome.Written() && outcome.status != Status::kAlreadyUnicode &&
      outcome.status != Status::kUnmappable) {
    outcome.path = outcome.ConcernsTheSource() ? backup : path;
    return outcome;
  }
  if (!same) return Failure(Status::kChanged, Step::kNone, 0, path);
  if (!SameNamed(path, status)) return Failure(Status::kCannotWrite, Step::kRename, EBUSY, path);
  if (::rename(backup.c_str(), path.c_str()) != 0) {
    return Failure(Status::kCannotWrite, Step::kRename, errno, path);
  }
  return Failure(Status::kWritten, Step::kNone, 0, path);
}

}  // namespace convert
