/*
 * Rewrites names in UTF-8 by way of UTF-16: bytes are decoded into units, then encoded again.
 * PathInUtf8 applies this to each name separately, so one path can mix kept and converted names.
 */
#include "listing/name_in_utf8.h"

#include <vector>

#include "code_pages/text_decoder.h"
#include "code_pages/unicode_forms.h"
#include "listing/path.h"

namespace listing {

std::string NameInUtf8(std::string_view name, code_pages::Encoding encoding) {
  if (code_pages::ValidUtf8Length(name) == name.size()) return std::string(name);
  std::vector<char16_t> units(name.size() + 1);
  const code_pages::Decoded decoded =
      code_pages::DecodeText(encoding, name, true, units.data(), false);
  // One UTF-16 unit needs at most three bytes of UTF-8; a surrogate pair needs four for its two.
  std::string written(3 * decoded.written + 1, '\0');
  written.resize(code_pages::EncodeUtf8(units.data(), decoded.written, written.data()));
  return written;
}

std::string PathInUtf8(std::string_view path, code_pages::Encoding encoding) {
  std::string written;
  for (const std::string_view name : NamesOf(path)) {
    if (!written.empty()) written += '/';
    written += NameInUtf8(name, encoding);
  }
  return written;
}

}  // namespace listing
