/*
 * Decodes one character by taking its length from the lead byte, gathering six bits from each
 * following byte and checking the range of the result last.
 */
#include "listing/utf8.h"

namespace listing {

Utf8Character DecodeUtf8(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = lead >= 0xF5   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC2 ? 2
                                            : 0;
  if (length == 0 || length > bytes.size() - at) return {0, 0};
  // For length 3 the mask is 0F, so E2 82 AC gives 2, then 82, then 20AC.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 800, and is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return {0, 0};
  }
  return {code, length};
}

}  // namespace listing
