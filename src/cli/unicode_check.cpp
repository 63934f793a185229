#include "cli/unicode_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "convert/byte_order_mark.h"
#include "convert/file_descriptor.h"
#include "listing/utf8.h"

namespace cli {

bool Utf8Checker::Add(std::string_view bytes) {
  if (!valid_) return false;
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(bytes);
    bytes = joined;
    pending_.clear();
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const listing::Utf8Character character = listing::DecodeUtf8(bytes, at);
    if (character.length == 0) {
      // A character's start may be cut by the piece's end (at most 3 bytes of 4).
      if (bytes.size() - at < 4 &&
          listing::DecodeUtf8(std::string(bytes.substr(at)) + "\x80\x80\x80", 0).length != 0) {
        pending_ = bytes.substr(at);
        return true;
      }
      valid_ = false;
      return false;
    }
    non_ascii_ = true;
    at += character.length;
  }
  return true;
}

bool IsAlreadyUnicode(const std::string& path) {
  const convert::FileDescriptor in(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status;
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::vector<char> buffer(std::size_t{1} << 16);
  Utf8Checker checker;
  bool first = true;
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    if (first && convert::StartsWithUnicodeMark(bytes)) return true;
    first = false;
    if (got == 0) return checker.Finish();
    if (!checker.Add(bytes)) return false;
  }
}

}  // namespace cli
