// The byte-order marks: the ones a source is recognised by, and written before text.
#pragma once

#include <string_view>

namespace convert {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// FF FE or FE FF: the text is UTF-16 already.
constexpr bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with(kUtf16LittleEndianMark) || bytes.starts_with(kUtf16BigEndianMark);
}

// A UTF-16 mark, or the UTF-8 one (EF BB BF).
constexpr bool StartsWithUnicodeMark(std::string_view bytes) {
  return StartsWithUtf16Mark(bytes) || bytes.starts_with(kUtf8Mark);
}

}  // namespace convert
