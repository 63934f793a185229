#include "listing/display_text.h"

#include <algorithm>

#include "code_pages/code_page_936.h"
#include "code_pages/code_page_936_rules.h"
#include "detection/detect.h"
#include "listing/utf8.h"

namespace listing {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = DecodeUtf8(bytes, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char16_t unit) {
  const unsigned code = unit;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A name that is not UTF-8, read as code page 936.
void AppendGbk(std::string& out, std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      at += 1;
    } else if (byte == 0x80) {
      AppendUtf8(out, u'\u20AC');
      at += 1;
    } else if (cp936::IsLead(byte) && at + 1 < name.size() &&
               cp936::IsTrail(static_cast<unsigned char>(name[at + 1]))) {
      char16_t unit = 0;
      cp936::DecodeScalar(name.substr(at, 2), &unit, 1);
      // Pairs of the table's form that the code page leaves unassigned.
      if (unit == cp936::kReplacement || (unit >= 0xD800 && unit <= 0xDFFF)) {
        out += kReplacement;
      } else {
        AppendUtf8(out, unit);
      }
      at += 2;
    } else {
      out += kReplacement;  // FF, or a lead byte without its trail byte
      at += 1;
    }
  }
}

// A name that is valid UTF-8, but reads as nonsense that way and as likely
// text in code page 936 (D0 A1 CB B5: "С˵", 小说).
bool ReadsAsGbk(std::string_view name) {
  if (std::none_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) return false;
  static constexpr code_pages::Encoding kUtf8OrGbk[] = {code_pages::Encoding::kUtf8,
                                                        code_pages::Encoding::kCp936};
  const detection::Verdict verdict = detection::Detect(name, true, kUtf8OrGbk);
  return verdict.Told() && verdict.encoding == code_pages::Encoding::kCp936;
}

}  // namespace

std::string DisplayText(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size() + bytes.size() / 2);
  std::size_t start = 0;
  while (start <= bytes.size()) {
    const std::size_t slash = bytes.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? bytes.size() : slash;
    const std::string_view name = bytes.substr(start, end - start);
    if (IsUtf8(name) && !ReadsAsGbk(name)) {
      shown += name;
    } else {
      AppendGbk(shown, name);
    }
    if (slash == std::string_view::npos) break;
    shown += '/';
    start = slash + 1;
  }
  return shown;
}

}  // namespace listing
