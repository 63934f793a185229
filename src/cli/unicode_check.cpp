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
  bool read = false;  // read to its end (valid UTF-8 all through)
  std::string first;  // its first bytes (up to 3)
  bool utf8 = false;  // valid UTF-8
  bool non_ascii = false;
  bool nul = false;  // holds a NUL byte
};

// Reads the file at path until its end, or until its bytes cannot be valid
// UTF-8 (nothing after that changes what is asked of them); with first_only,
// only its first bytes.
Shape ShapeOf(const std::string& path, bool first_only = false) {
  Shape shape;
  const convert::FileDescriptor in(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status;
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return shape;
  std::vector<char> buffer(std::size_t{1} << 16);
  Utf8Checker checker;
  for (bool first = true;;) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return shape;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    if (first) shape.first = bytes.substr(0, 3);
    first = false;
    if (got == 0 || first_only) break;
    if (bytes.find('\0') != std::string_view::npos) shape.nul = true;
    if (!checker.Add(bytes)) return shape;
  }
  shape.read = !first_only;
  shape.utf8 = checker.Valid();
  shape.non_ascii = checker.Finish();
  return shape;
}

}  // namespace

bool IsAlreadyUnicode(const std::string& path) {
  const Shape shape = ShapeOf(path);
  if (convert::StartsWithUnicodeMark(shape.first)) return true;
  return shape.read && shape.utf8 && shape.non_ascii;
}

bool IsConverted(const std::string& path, const convert::Conversion& conversion) {
  const bool to_utf8 = conversion.to == code_pages::OutputForm::kUtf8;
  // Told among candidates, a file may be in any of them: only what is there
  // already in the output's form counts.
  const bool legacy = !code_pages::IsUnicode(conversion.from) && conversion.detect_among.empty();
  // Unicode into a form with a mark: only the mark tells.
  const Shape shape = ShapeOf(path, !legacy && !to_utf8);
  const std::string_view mark = convert::MarkOf(conversion.to);
  if (!mark.empty() && shape.first.starts_with(mark)) return true;
  if (legacy && convert::StartsWithUnicodeMark(shape.first)) return true;
  if (!shape.read || !shape.utf8) return false;
  if (legacy) return shape.non_ascii || to_utf8;
  return to_utf8 && !shape.nul && !convert::StartsWithUtf16Mark(shape.first);
}

}  // namespace cli
