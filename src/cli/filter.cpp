#include "cli/filter.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/interrupt.h"
#include "cp936/code_page_936.h"
#include "cp936/code_page_936_rules.h"

namespace cli {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// A byte that begins a pair when a byte other than 00 follows it.
constexpr bool IsLeadByte(char byte) { return cp936::IsLead(static_cast<unsigned char>(byte)); }

// Bytes read into buffer, 0 at the end of input, -1 on an error; kStopped's
// signal ends a blocked read.
ssize_t ReadSome(int fd, char* buffer, std::size_t length, bool& stopped) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, length);
    if (got >= 0 || errno != EINTR) return got;
    if (StopRequested()) {
      stopped = true;
      return -1;
    }
  }
}

bool WriteAll(int fd, const char* bytes, std::size_t length, bool& stopped) {
  while (length > 0) {
    const ssize_t put = ::write(fd, bytes, length);
    if (put < 0 && errno == EINTR) {
      if (!StopRequested()) continue;
      stopped = true;
      return false;
    }
    if (put <= 0) return false;
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
  return true;
}

// How many bytes of a block can be decoded now: all but a lead byte at its end
// whose trail byte the next read brings. The block begins at a character. A
// byte outside the lead range ends a character (it stands alone or ends a
// pair), so the lead-range bytes after the last such byte pair up from there.
std::size_t Decodable(const char* bytes, std::size_t length) {
  std::size_t run = 0;
  while (run < length && IsLeadByte(bytes[length - 1 - run])) ++run;
  return run % 2 == 1 ? length - 1 : length;
}

}  // namespace

StreamResult ConvertStream(int input, const std::function<int()>& open_output) {
  std::vector<char> bytes(kBlockBytes + 1);
  std::vector<char16_t> units(kBlockBytes + 2);
  std::size_t have = 0;
  bool end = false;
  bool stopped = false;

  // The first two bytes decide whether anything is written at all.
  while (have < 2 && !end) {
    const ssize_t got = ReadSome(input, bytes.data() + have, kBlockBytes - have, stopped);
    if (got < 0) return stopped ? StreamResult::kStopped : StreamResult::kReadFailed;
    end = got == 0;
    have += static_cast<std::size_t>(got);
  }
  if (have >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    return StreamResult::kUnicode;
  }
  const int output = open_output();
  if (output < 0) return StreamResult::kCreateFailed;

  units[0] = u'\uFEFF';
  std::size_t first_unit = 1;  // the mark goes before the first block only
  for (;;) {
    if (StopRequested()) return StreamResult::kStopped;
    const std::size_t ready = end ? have : Decodable(bytes.data(), have);
    const auto decoded = cp936::DecodeSome(std::string_view(bytes.data(), ready),
                                           units.data() + first_unit, units.size() - first_unit);
    const std::size_t count = first_unit + decoded.written;
    if constexpr (std::endian::native == std::endian::big) {
      for (std::size_t i = 0; i < count; ++i) {
        units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
      }
    }
    if (count > 0 && !WriteAll(output, reinterpret_cast<const char*>(units.data()),
                               count * sizeof(char16_t), stopped)) {
      return stopped ? StreamResult::kStopped : StreamResult::kWriteFailed;
    }
    first_unit = 0;
    if (end) return StreamResult::kConverted;
    // The held lead byte, if any, begins the next block.
    std::memmove(bytes.data(), bytes.data() + ready, have - ready);
    have -= ready;
    const ssize_t got = ReadSome(input, bytes.data() + have, kBlockBytes, stopped);
    if (got < 0) return stopped ? StreamResult::kStopped : StreamResult::kReadFailed;
    end = got == 0;
    have += static_cast<std::size_t>(got);
  }
}

}  // namespace cli
