// The byte-order marks: the ones a source is recognised by, and written before text.
#pragma once

#include <string_view>

#include "code_pages/encoding.h"

namespace convert {

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// FF FE or FE FF: the text is UTF-16 already.
constexpr bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with(kUtf16LittleEndianMark) || bytes.starts_with(kUtf16BigEndianMark);
}

// The mark written before text in form (none for UTF-8 without one).
constexpr std::string_view MarkOf(code_pages::OutputForm form) {
  switch (form) {
    case code_pages::OutputForm::kUtf16Le:
      return kUtf16LittleEndianMark;
    case code_pages::OutputForm::kUtf8Bom:
      return kUtf8Mark;
    case code_pages::OutputForm::kUtf16Be:
      return kUtf16BigEndianMark;
    case code_pages::OutputForm::kUtf8:
      break;
  }
  return {};
}

// A UTF-16 mark, or the UTF-8 one (EF BB BF).
constexpr bool StartsWithUnicodeMark(std::string_view bytes) {
  return StartsWithUtf16Mark(bytes) || bytes.starts_with(kUtf8Mark);
}

}  // namespace convert
