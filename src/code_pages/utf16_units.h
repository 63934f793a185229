// UTF-16's own rules, for the decoders that write it.
#pragma once

#include <cstddef>

namespace code_pages {

// What a decoder writes for bytes that stand for no character.
inline constexpr char16_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes character (below 0x110000, no surrogate) as one unit or a surrogate
// pair; returns how many.
inline std::size_t PutCharacter(char32_t character, char16_t* output) {
  if (character < 0x10000) {
    output[0] = static_cast<char16_t>(character);
    return 1;
  }
  character -= 0x10000;
  output[0] = static_cast<char16_t>(0xD800 | character >> 10);
  output[1] = static_cast<char16_t>(0xDC00 | (character & 0x3FF));
  return 2;
}

}  // namespace code_pages
