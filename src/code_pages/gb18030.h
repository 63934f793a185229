// GB18030 (the 2022 edition) to UTF-16, as glibc's iconv decodes it, with the
// bytes it refuses replaced as the WHATWG Encoding Standard's decoder does:
//
//   00-7F                       the same code unit
//   81-FE, then 40-7E or 80-FE  a two-byte code: its character (the 2022 edition
//                               maps A6D9 to U+FE10, FE59 to U+9FB4, A8BC to U+1E3F
//                               and the rest of its 18 changed codes likewise; six,
//                               FE51 among them, give a character past the BMP as a
//                               surrogate pair)
//   81-FE 30-39 81-FE 30-39     a four-byte code: a character of the BMP from its
//                               ranges, or U+10000-U+10FFFF (90308130-E3329A35) as a
//                               surrogate pair
//   anything else               U+FFFD for what cannot begin a character (80, FF),
//                               for a two- or four-byte code that maps to nothing (all
//                               its bytes), and for a lead byte whose sequence breaks
//                               off; the bytes after such a lead byte are read again,
//                               except a second byte that is not ASCII (81 FF gives one
//                               U+FFFD)
//
// Every byte gives at most one code unit, so output needs room for text.size()
// units.
#pragma once

#include <cstddef>
#include <string_view>

namespace code_pages {

struct Gb18030Progress {
  std::size_t read = 0;      // bytes of text used
  std::size_t written = 0;   // code units written
  std::size_t replaced = 0;  // U+FFFD units written for bytes that map to nothing
  bool operator==(const Gb18030Progress&) const = default;
};

// Decodes text from the start of a character. When last is false, a sequence
// that the end of text cuts off is left unread (at most 3 bytes), to be decoded
// with the text that follows; when last is true, it gives one U+FFFD.
Gb18030Progress DecodeGb18030(std::string_view text, bool last, char16_t* output);

// Whether GB18030 reads as code page 936 does the text that code page 936
// decoded into units (with nothing replaced): true unless a unit is in the
// private use area, where code page 936 puts pairs the 2022 edition gives
// their characters, or is U+20AC, which code page 936 also gives byte 80.
bool ReadsAsCodePage936(std::u16string_view units);

// The plain reference decoder for the tests: one character at a time, the same
// results as DecodeGb18030.
Gb18030Progress DecodeGb18030Scalar(std::string_view text, bool last, char16_t* output);

}  // namespace code_pages
