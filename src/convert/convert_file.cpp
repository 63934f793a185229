#include "convert/convert_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "convert/conversion_buffer.h"
#include "convert/destination_file.h"
#include "convert/file_descriptor.h"
#include "convert/message_box.h"
#include "convert/notices.h"
#include "convert/progress.h"
#include "convert/source_bytes.h"
#include "cp936/code_page_936.h"
#include "listing/display_text.h"

using convert::Buffer;
using convert::DestinationFile;
using convert::FileDescriptor;
using convert::ReadResult;
using convert::SourceBytes;

namespace {

int Fail(const std::string& text) {
  convert::MessageBox(text, notice::kCaption);
  return -1;
}

// The output is written in blocks of at most this many code units (1 MiB), so
// the memory a conversion needs is about the file's length, whatever the text.
constexpr std::size_t kBlockUnits = std::size_t{1} << 19;

bool IsUtf16ByteOrderMark(std::string_view bytes) {
  if (bytes.size() < 2) return false;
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

  SourceBytes source_bytes;
  switch (source_bytes.Read(in.get(), static_cast<std::uint64_t>(status.st_size))) {
    case ReadResult::kRead:
      break;
    case ReadResult::kFailed:
      return Fail(notice::kReadFailed);
    case ReadResult::kNoMemory:
      return Fail(notice::kOutOfMemory);
  }
  in.Close();
  const std::string_view text = source_bytes.bytes();
  const std::uint64_t length = text.size();

  if (IsUtf16ByteOrderMark(text)) {
    return Fail(listing::DisplayText(source) + "\n" + notice::kAlreadyUnicode);
  }

  // A byte gives at most one code unit: length + 1 units hold the mark and the
  // whole text, and a larger file goes out in blocks.
  const std::size_t capacity = std::min<std::size_t>(text.size() + 1, kBlockUnits);
  const Buffer block_memory(capacity * sizeof(char16_t));
  if (!block_memory) return Fail(notice::kOutOfMemory);
  char16_t* const block = block_memory.as<char16_t>();

  DestinationFile out;
  if (!out.Open(destination, status)) return Fail(notice::kCreateFailed);

  // The mark, then the text's units, a block at a time; a block never ends
  // inside a pair, so the next one goes on where it stopped.
  std::string_view rest = text;
  block[0] = u'\uFEFF';
  std::size_t units = 1;
  for (;;) {
    const auto decoded = cp936::DecodeSome(rest, block + units, capacity - units);
    rest.remove_prefix(decoded.read);
    units += decoded.written;
    ToLittleEndian(block, units);
    if (!convert::WriteFully(out.fd(), reinterpret_cast<const char*>(block),
                             units * sizeof(char16_t))) {
      out.Discard();
      return Fail(notice::kWriteFailed);
    }
    if (!convert::ReportProgress(length - rest.size(), length)) {
      out.Discard();
      return -1;
    }
    if (rest.empty()) break;
    units = 0;
  }
  return out.Keep() ? 0 : Fail(notice::kWriteFailed);
}
