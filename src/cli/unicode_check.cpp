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

namespace {

// What one reading of a file tells of its form.
struct Shape {
  bool read = false;  // the whole file could be read
  std::string first;  // its first bytes (up to 3)
  bool utf8 = false;  // valid UTF-8
  bool non_ascii = false;
  bool nul = false;  // holds a NUL byte
};

// Reads the file at path until its end, or until the bytes cannot be valid
// UTF-8 once that is all that is asked (stop_when_not_utf8).
Shape ShapeOf(const std::string& path, bool stop_when_not_utf8) {
  Shape shape;
  const convert::FileDescriptor in(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status;
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return shape;
  std::vector<char> buffer(std::size_t{1} << 16);
  Utf8Checker checker;
  bool utf8 = true;
  for (bool first = true;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return shape;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    if (first) shape.first = bytes.substr(0, 3);
    first = false;
    if (got == 0) break;
    if (bytes.find('\0') != std::string_view::npos) shape.nul = true;
    if (utf8 && !checker.Add(bytes)) {
      utf8 = false;
      if (stop_when_not_utf8) return shape;
    }
  }
  shape.read = true;
  shape.utf8 = utf8 && checker.Valid();
  shape.non_ascii = checker.Finish();
  return shape;
}

}  // namespace

bool IsAlreadyUnicode(const std::string& path) {
  const Shape shape = ShapeOf(path, true);
  if (convert::StartsWithUnicodeMark(shape.first)) return true;
  return shape.read && shape.utf8 && shape.non_ascii;
}

bool IsConverted(const std::string& path, const convert::Conversion& conversion) {
  const Shape shape = ShapeOf(path, false);
  const std::string_view mark = convert::MarkOf(conversion.to);
  if (!mark.empty() && shape.first.starts_with(mark)) return true;
  if (!shape.read) return false;
  const bool to_utf8 = conversion.to == code_pages::OutputForm::kUtf8;
  if (!code_pages::IsUnicode(conversion.from)) {
    if (convert::StartsWithUnicodeMark(shape.first)) return true;
    return shape.utf8 && (shape.non_ascii || to_utf8);
  }
  return to_utf8 && shape.utf8 && !shape.nul && !convert::StartsWithUtf16Mark(shape.first);
}

}  // namespace cli
