#include "convert/stream_conversion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "code_pages/code_page_936.h"
#include "code_pages/code_page_936_rules.h"
#include "convert/byte_order_mark.h"

namespace convert {
namespace {

// A block is read at a time: small for a small file, at most 256 KiB (also for
// a pipe, whose length is not known), so that a conversion needs under a
// megabyte and its observer is asked often.
constexpr std::size_t kSmallestBlock = std::size_t{16} << 10;
constexpr std::size_t kLargestBlock = std::size_t{256} << 10;

std::size_t BlockBytes(const StreamSource& source) {
  if (!source.regular) return kLargestBlock;
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(source.length + 1, kSmallestBlock, kLargestBlock));
}

constexpr bool IsLeadByte(char byte) { return cp936::IsLead(static_cast<unsigned char>(byte)); }

// How many bytes of a block can be decoded now: all but a lead byte at its end
// whose trail byte the next read brings. The block begins at a character. A
// byte outside the lead range ends a character (it stands alone or ends a
// pair), so the lead-range bytes after the last such byte pair up from there.
std::size_t Decodable(const char* bytes, std::size_t length) {
  std::size_t run = 0;
  while (run < length && IsLeadByte(bytes[length - 1 - run])) ++run;
  return run % 2 == 1 ? length - 1 : length;
}

void ToLittleEndian(char16_t* units, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    }
  }
}

// Bytes read into buffer, 0 at the end, -1 with errno on an error (EINTR when
// the observer said stop).
ssize_t ReadSome(int fd, char* buffer, std::size_t length, std::uint64_t done, std::uint64_t total,
                 Observer& observer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, length);
    if (got >= 0 || errno != EINTR) return got;
    if (!observer.Continue(done, total)) {
      errno = EINTR;
      return -1;
    }
  }
}

Outcome Failed(Status status, Step step, int error) {
  Outcome outcome;
  outcome.status = status;
  outcome.step = step;
  outcome.error = error;
  return outcome;
}

}  // namespace

StreamSource StreamSourceOf(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return {fd, 0, false};
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  const off_t left = status.st_size - (at > 0 ? at : 0);
  return {fd, left > 0 ? static_cast<std::uint64_t>(left) : 0, true};
}

int WriteAll(int fd, const char* bytes, std::size_t length, Observer& observer) {
  while (length > 0) {
    const ssize_t put = ::write(fd, bytes, std::min<std::size_t>(length, std::size_t{1} << 30));
    if (put < 0 && errno == EINTR) {
      if (observer.Continue(0, 0)) continue;
      return EINTR;
    }
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
  return 0;
}

Outcome ConvertStream(const StreamSource& source, const OpenOutput& open_output,
                      Observer& observer) {
  const std::size_t block = BlockBytes(source);
  const std::unique_ptr<char[]> bytes(new (std::nothrow) char[block + 1]);
  const std::unique_ptr<char16_t[]> units(new (std::nothrow) char16_t[block + 2]);
  if (!bytes || !units) return Failed(Status::kNoMemory, Step::kRead, ENOMEM);
  const auto stopped_or_unreadable = [](int error) {
    return error == EINTR ? Failed(Status::kStopped, Step::kNone, 0)
                          : Failed(Status::kUnreadable, Step::kRead, error);
  };

  std::size_t have = 0;
  std::uint64_t done = 0;  // source bytes read
  bool end = false;
  // The first two bytes decide whether anything is written at all.
  while (have < 2 && !end) {
    const ssize_t got =
        ReadSome(source.fd, bytes.get() + have, block - have, done, source.length, observer);
    if (got < 0) return stopped_or_unreadable(errno);
    end = got == 0;
    have += static_cast<std::size_t>(got);
    done += static_cast<std::uint64_t>(got);
  }
  if (StartsWithUtf16Mark(std::string_view(bytes.get(), have))) {
    return Failed(Status::kAlreadyUnicode, Step::kNone, 0);
  }
  if (!observer.Continue(0, source.length)) return Failed(Status::kStopped, Step::kNone, 0);
  Outcome opened;
  const int output = open_output(opened);
  if (output < 0) return opened;

  units[0] = u'\uFEFF';
  std::size_t first_unit = 1;  // the mark goes before the first block only
  for (;;) {
    const std::size_t ready = end ? have : Decodable(bytes.get(), have);
    const auto decoded = cp936::DecodeSome(std::string_view(bytes.get(), ready),
                                           units.get() + first_unit, block + 2 - first_unit);
    const std::size_t count = first_unit + decoded.written;
    ToLittleEndian(units.get(), count);
    if (const int error = WriteAll(output, reinterpret_cast<const char*>(units.get()),
                                   count * sizeof(char16_t), observer)) {
      return error == EINTR ? Failed(Status::kStopped, Step::kNone, 0)
                            : Failed(Status::kCannotWrite, Step::kWrite, error);
    }
    first_unit = 0;
    const std::uint64_t converted = done - (have - ready);
    if (!observer.Continue(converted, std::max(source.length, converted))) {
      return Failed(Status::kStopped, Step::kNone, 0);
    }
    if (end) {
      if (done >= source.length) return Outcome{};
      Outcome shrank = Failed(Status::kUnreadable, Step::kRead, 0);
      shrank.refusal = Refusal::kShortRead;
      return shrank;
    }
    // The held lead byte, if any, begins the next block.
    std::memmove(bytes.get(), bytes.get() + ready, have - ready);
    have -= ready;
    const ssize_t got =
        ReadSome(source.fd, bytes.get() + have, block, done, source.length, observer);
    if (got < 0) return stopped_or_unreadable(errno);
    end = got == 0;
    have += static_cast<std::size_t>(got);
    done += static_cast<std::uint64_t>(got);
  }
}

}  // namespace convert
