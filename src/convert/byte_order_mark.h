// The byte-order marks a source is recognised by.
#pragma once

#include <string_view>

namespace convert {

// FF FE or FE FF: the text is UTF-16 already.
constexpr bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// A UTF-16 mark, or the UTF-8 one (EF BB BF).
constexpr bool StartsWithUnicodeMark(std::string_view bytes) {
  return StartsWithUtf16Mark(bytes) || bytes.starts_with("\xEF\xBB\xBF");
}

}  // namespace convert
