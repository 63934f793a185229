#include "listing/display_text.h"

#include "listing/utf8.h"

namespace listing {

std::string DisplayText(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string shown;
  shown.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = DecodeUtf8(bytes, at).length;
    if (length == 0) {
      shown += kReplacement;
      at += 1;
    } else {
      shown += bytes.substr(at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace listing
