#include "convert/convert_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <tuple>
#include <utility>

#include "convert/conversion_buffer.h"
#include "convert/file_descriptor.h"
#include "convert/message_box.h"
#include "convert/notices.h"
#include "convert/progress.h"
#include "cp936/code_page_936.h"
#include "listing/display_text.h"

using convert::Buffer;
using convert::FileDescriptor;

namespace {

int Fail(const std::string& text) {
  convert::MessageBox(text, notice::kCaption);
  return -1;
}

// The output is written in blocks of at most this many code units (1 MiB), so
// the memory a conversion needs is about the file's length, whatever the text.
constexpr std::size_t kBlockUnits = std::size_t{1} << 19;

bool IsUtf16ByteOrderMark(const char* bytes, std::size_t length) {
  if (length < 2) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

void ToLittleEndian(char16_t* units, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    }
  }
}

// A destination that must not be opened: the source itself by another path (a
// linked folder, a hard link), which opening would truncate before it is read
// back, or a file with no write permission bit at all, which is read-only
// whoever runs the program (root would otherwise be allowed to write it).
bool IsRefusedDestination(const std::string& path, const struct stat& source) {
  struct stat named;
  if (::stat(path.c_str(), &named) != 0) return false;  // not there yet: it is created
  if (named.st_dev == source.st_dev && named.st_ino == source.st_ino) return true;
  return S_ISREG(named.st_mode) && (named.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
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
  if (!std::in_range<std::size_t>(length)) return Fail(notice::kOutOfMemory);
  // The whole file in one read into one buffer.
  const Buffer text(length);
  if (!text) return Fail(notice::kOutOfMemory);
  if (!convert::ReadFully(in.get(), text.as<char>(), length)) return Fail(notice::kReadFailed);
  in.Close();

  if (IsUtf16ByteOrderMark(text.as<char>(), length)) {
    return Fail(listing::DisplayText(source) + "\n" + notice::kAlreadyUnicode);
  }

  // A byte gives at most one code unit: length + 1 units hold the mark and the
  // whole text, and a larger file goes out in blocks.
  const std::size_t capacity = std::min<std::size_t>(length + 1, kBlockUnits);
  const Buffer block_memory(capacity * sizeof(char16_t));
  if (!block_memory) return Fail(notice::kOutOfMemory);
  char16_t* const block = block_memory.as<char16_t>();

  if (IsRefusedDestination(destination, status)) return Fail(notice::kCreateFailed);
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
  bool stopped = false;
  for (;;) {
    const auto decoded = cp936::DecodeSome(rest, block + units, capacity - units);
    rest.remove_prefix(decoded.read);
    units += decoded.written;
    ToLittleEndian(block, units);
    written = convert::WriteFully(out.get(), reinterpret_cast<const char*>(block),
                                  units * sizeof(char16_t));
    if (!written) break;
    stopped = !convert::ReportProgress(length - rest.size(), length);
    if (stopped || rest.empty()) break;
    units = 0;
  }
  // A partial file is emptied first, so no part of it survives even behind a link; it is
  // removed below whether or not that succeeds.
  if ((!written || stopped) && S_ISREG(opened.st_mode)) std::ignore = ::ftruncate(out.get(), 0);
  const bool closed = out.Close();
  if (stopped) {
    RemoveWrittenFile(destination, opened);
    return -1;
  }
  if (!closed || !written) {
    RemoveWrittenFile(destination, opened);
    return Fail(notice::kWriteFailed);
  }
  return 0;
}
