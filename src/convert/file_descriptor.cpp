/*
 * Moves exactly length bytes or fails, looping because one read or write may handle fewer, and
 * retrying when a signal interrupts it.
 */
#include "convert/file_descriptor.h"

#include <algorithm>
#include <cerrno>

namespace convert {

bool ReadFully(int fd, char* buffer, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(fd, buffer + done, std::min<std::size_t>(length - done, 1 << 30));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the input ended before length bytes came, which counts as failure although read
    // sets no errno for it.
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

}  // namespace convert
