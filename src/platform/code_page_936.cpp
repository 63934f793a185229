/*
 * Decodes code page 936 text to UTF-16 in one loop, compiled once to fill a buffer and once, for a
 * capacity of 0, only to count the units a buffer would need.
 */
#include "platform/code_page_936.h"

#include "platform/code_page_936_table.h"

namespace platform::cp936 {
namespace {

constexpr bool IsLead(unsigned char byte) { return byte >= kFirstLead && byte <= kLastLead; }

// The unit of a byte that is not part of a pair.
constexpr char16_t SingleByte(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte == 0x80) return 0x20AC;
  if (byte == 0xFF) return 0xF8F5;
  return 0x003F;  // a lead byte without its trail byte
}

template <bool kFill>
std::size_t DecodeScalarImpl(const unsigned char* in, std::size_t length, char16_t* out,
                             std::size_t capacity) {
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < length) {
    if constexpr (kFill) {
      // Checked between units, so a full buffer never splits a pair.
      if (written == capacity) break;
    }
    const unsigned char byte = in[i];
    char16_t unit;
    // A lead byte at the end of the text or before 00 stands alone as U+003F, and the 00 is
    // decoded on its own.
    if (IsLead(byte) && i + 1 < length && in[i + 1] != 0) {
      // The pair 82 41 is at 1 * 256 + 65 = 321.
      unit = kPairTable[(byte - kFirstLead) * 256 + in[i + 1]];
      i += 2;
    } else {
      unit = SingleByte(byte);
      i += 1;
    }
    if constexpr (kFill) out[written] = unit;
    ++written;
  }
  return written;
}

}  // namespace

std::size_t DecodeScalar(std::string_view text, char16_t* output, std::size_t capacity) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  if (capacity == 0) return DecodeScalarImpl<false>(in, text.size(), nullptr, 0);
  if (output == nullptr) return 0;
  return DecodeScalarImpl<true>(in, text.size(), output, capacity);
}

std::size_t Decode(std::string_view text, char16_t* output, std::size_t capacity) {
  return DecodeScalar(text, output, capacity);
}

}  // namespace platform::cp936
