#include "convert/convert_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "convert/notices.h"
#include "platform/code_page_936.h"
#include "platform/display_text.h"
#include "platform/message_box.h"

namespace {

int Fail(const std::string& text) {
  platform::MessageBox(text, notice::kCaption);
  return -1;
}

// The output is written in blocks of at most this many code units (1 MiB), so
// the memory a conversion needs is about the file's length, whatever the text.
constexpr std::size_t kBlockUnits = std::size_t{1} << 19;

// Memory owned by one call, left uninitialised: every byte is written before it
// is read. Buffers of 2 MiB or more are mapped straight from the kernel with
// transparent huge pages asked for: each fresh 4 KiB page costs a page fault when
// first touched, a huge page one fault for 2 MiB. The mapping's length is rounded
// up to whole huge pages, which lets the kernel place it on a huge-page boundary.
// The whole buffer is used at once, so its pages are faulted in when it is made.
class Buffer {
 public:
  explicit Buffer(std::size_t bytes) {
    if (bytes < kHugePage) {
      data_ = std::malloc(bytes == 0 ? 1 : bytes);
      return;
    }
    if (bytes > SIZE_MAX - kHugePage) return;
    mapped_ = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* map =
        ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    (void)::madvise(map, mapped_, MADV_HUGEPAGE);
    // Faults the pages in now, in one go: faulting them while a read copies into
    // them is at times several times slower. Kernels before 5.14 do not know
    // the advice and fault them as they are touched.
#ifdef MADV_POPULATE_WRITE
    if (::madvise(map, mapped_, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
      ::munmap(map, mapped_);
      return;
    }
#endif
    data_ = map;
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    if (data_ == nullptr) return;
    if (mapped_ != 0) {
      ::munmap(data_, mapped_);
    } else {
      std::free(data_);
    }
  }
  explicit operator bool() const { return data_ != nullptr; }
  template <typename T>
  T* as() const {
    return static_cast<T*>(data_);
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{1} << 21;
  void* data_ = nullptr;
  std::size_t mapped_ = 0;  // the mapping's length, 0 when allocated with malloc
};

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
  // The whole file in one read into one buffer.
  const Buffer text(length);
  if (!text) return Fail(notice::kOutOfMemory);
  if (!ReadFully(in.get(), text.as<char>(), length)) return Fail(notice::kReadFailed);
  in.Close();

  if (IsUtf16ByteOrderMark(text.as<char>(), length)) {
    return Fail(platform::DisplayText(source) + "\n" + notice::kAlreadyUnicode);
  }

  // A byte gives at most one code unit: length + 1 units hold the mark and the
  // whole text, and a larger file goes out in blocks.
  const std::size_t capacity = std::min<std::size_t>(length + 1, kBlockUnits);
  const Buffer block_memory(capacity * sizeof(char16_t));
  if (!block_memory) return Fail(notice::kOutOfMemory);
  char16_t* const block = block_memory.as<char16_t>();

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
  // The mark, then the text's units, a block at a time; a block never ends
  // inside a pair, so the next one goes on where it stopped.
  std::string_view rest(text.as<char>(), length);
  block[0] = u'\uFEFF';
  std::size_t units = 1;
  bool written = true;
  for (;;) {
    const auto decoded = platform::cp936::DecodeSome(rest, block + units, capacity - units);
    rest.remove_prefix(decoded.read);
    units += decoded.written;
    ToLittleEndian(block, units);
    written = WriteFully(out.get(), reinterpret_cast<const char*>(block), units * sizeof(char16_t));
    if (!written || rest.empty()) break;
    units = 0;
  }
  // A partial file is emptied first, so no part of it survives even behind a link.
  if (!written && S_ISREG(opened.st_mode)) (void)::ftruncate(out.get(), 0);
  if (!out.Close() || !written) {
    RemoveWrittenFile(destination, opened);
    return Fail(notice::kWriteFailed);
  }
  return 0;
}
