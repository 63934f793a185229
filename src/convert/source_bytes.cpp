/*
 * Reads a source in two stages, the reported length into a buffer and then any surplus, and leaves
 * bytes_ viewing whichever store holds the whole file.
 */
#include "convert/source_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "convert/file_descriptor.h"

namespace convert {

ReadResult SourceBytes::Read(int fd, std::uint64_t reported_length) {
  // Where size_t is narrower than 64 bits, the cast below would cut a larger length short.
  if (!std::in_range<std::size_t>(reported_length)) return ReadResult::kNoMemory;
  const auto length = static_cast<std::size_t>(reported_length);
  buffer_ = std::make_unique<Buffer>(length);
  if (!*buffer_) return ReadResult::kNoMemory;
  if (!ReadFully(fd, buffer_->as<char>(), length)) return ReadResult::kFailed;
  bytes_ = std::string_view(buffer_->as<char>(), length);

  // A regular file ends here: one more read gives 0.
  char more[4096];
  try {
    for (;;) {
      const ssize_t got = ::read(fd, more, sizeof more);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return ReadResult::kFailed;
      if (got == 0) break;
      // Copies the buffer in front once: with 10 bytes reported and 15 present, grown_ ends with
      // all 15.
      if (grown_.empty()) grown_.assign(bytes_);
      grown_.append(more, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    return ReadResult::kNoMemory;
  }
  if (!grown_.empty()) {
    // bytes_ still views the freed buffer until the next line points it at grown_.
    buffer_.reset();
    bytes_ = grown_;
  }
  return ReadResult::kRead;
}

}  // namespace convert
