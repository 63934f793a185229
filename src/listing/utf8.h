// Reading UTF-8 one character at a time, for names that may hold any bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace listing {

struct Utf8Character {
  char32_t code;       // the character's code point
  std::size_t length;  // its bytes; 0 when no valid sequence starts there
};

// The valid UTF-8 sequence at bytes[at] (at < bytes.size()). Overlong forms,
// surrogates, code points above U+10FFFF and cut-short sequences are not valid.
Utf8Character DecodeUtf8(std::string_view bytes, std::size_t at);

}  // namespace listing
