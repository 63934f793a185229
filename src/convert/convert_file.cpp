#include "convert/convert_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "convert/notices.h"
#include "platform/display_text.h"
#include "platform/message_box.h"

namespace {

int Fail(const std::string& text) {
  platform::MessageBox(text, notice::kCaption);
  return -1;
}

// Buffers are left uninitialised: every byte is written before it is read.
template <typename T>
std::unique_ptr<T[]> Allocate(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and tells whether closing succeeded.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

bool IsUtf16ByteOrderMark(const char* bytes, std::size_t length) {
  if (length < 2) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

// Reads exactly length bytes; false on an error or an early end of file.
bool ReadFully(int fd, char* buffer, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(fd, buffer + done, std::min<std::size_t>(length - done, 1 << 30));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteFully(int fd, const char* buffer, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t put = ::write(fd, buffer + done, std::min<std::size_t>(length - done, 1 << 30));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void ToLittleEndian(char16_t* units, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    }
  }
}

// A destination that exists with no write permission bit at all is read-only,
// whoever runs the program (root would otherwise be allowed to write it).
bool IsReadOnlyFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// After a failed write or close: removes the destination when its path names the
// very file that was opened and written (a link to it is left, as is a device).
void RemoveWrittenFile(const std::string& path, const struct stat& opened) {
  struct stat named;
  if (S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    ::unlink(path.c_str());
  }
}

}  // namespace

int ConvertFileToUnicode(const std::string& source, const std::string& destination) {
  // Only a regular file is opened: a FIFO or a device could block or never end.
  struct stat status;
  if (::stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return Fail(notice::kFileMissing);
  }
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return Fail(notice::kFileMissing);
  }

  const auto length = static_cast<std::uint64_t>(status.st_size);
  if (length > SIZE_MAX / 2 - 1) return Fail(notice::kOutOfMemory);
  auto text = Allocate<char>(length);
  if (!text) return Fail(notice::kOutOfMemory);
  if (!ReadFully(in.get(), text.get(), length)) return Fail(notice::kReadFailed);
  in.Close();

  if (IsUtf16ByteOrderMark(text.get(), length)) {
    return Fail(platform::DisplayText(source) + "\n" + notice::kAlreadyUnicode);
  }

  const std::string_view ansi(text.get(), length);
  const std::size_t count = AnsiToWide(ansi, nullptr, 0);
  auto wide = Allocate<char16_t>(count + 1);
  if (!wide) return Fail(notice::kOutOfMemory);
  wide[0] = u'\uFEFF';
  AnsiToWide(ansi, wide.get() + 1, count);
  text.reset();
  ToLittleEndian(wide.get(), count + 1);

  // A destination that is the source itself (by another path: a linked folder, a
  // hard link) would be truncated before it is written: the source would be lost.
  struct stat named;
  if (::stat(destination.c_str(), &named) == 0 && named.st_dev == status.st_dev &&
      named.st_ino == status.st_ino) {
    return Fail(notice::kCreateFailed);
  }
  if (IsReadOnlyFile(destination)) return Fail(notice::kCreateFailed);
  // Non-blocking open: a FIFO without a reader fails at once instead of hanging.
  FileDescriptor out(::open(
      destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (out.get() < 0) return Fail(notice::kCreateFailed);
  (void)::fcntl(out.get(), F_SETFL, ::fcntl(out.get(), F_GETFL) & ~O_NONBLOCK);

  struct stat opened {};
  (void)::fstat(out.get(), &opened);
  const bool written = WriteFully(out.get(), reinterpret_cast<const char*>(wide.get()),
                                  (count + 1) * sizeof(char16_t));
  // A partial file is emptied first, so no part of it survives even behind a link.
  if (!written && S_ISREG(opened.st_mode)) (void)::ftruncate(out.get(), 0);
  if (!out.Close() || !written) {
    RemoveWrittenFile(destination, opened);
    return Fail(notice::kWriteFailed);
  }
  return 0;
}
