// Code page 936 (GBK) to UTF-16, byte for byte as Windows converts with flags 0.
//
//   00-7F            the same code unit
//   80               U+20AC
//   FF               U+F8F5
//   81-FE, then X    X != 00: one code unit from the double-byte table, both bytes
//                    consumed (U+003F when X is 01-3F, 7F or FF)
//   81-FE at the end or before 00
//                    U+003F for the lead byte alone; a following 00 gives U+0000
//
// The double-byte decoder (double_byte.h) with code page 936, under the names
// the window's conversion and its tests know.
#pragma once

#include <cstddef>
#include <string_view>

#include "code_pages/double_byte.h"

namespace cp936 {

using code_pages::DecodeProgress;

inline std::size_t DecodeScalar(std::string_view text, char16_t* output, std::size_t capacity) {
  return code_pages::DecodeScalar(code_pages::DoubleByteCodePage::k936, text, output, capacity);
}

inline std::size_t Decode(std::string_view text, char16_t* output, std::size_t capacity) {
  return code_pages::Decode(code_pages::DoubleByteCodePage::k936, text, output, capacity);
}

inline DecodeProgress DecodeSome(std::string_view text, char16_t* output, std::size_t capacity) {
  return code_pages::DecodeSome(code_pages::DoubleByteCodePage::k936, text, output, capacity);
}

}  // namespace cp936
