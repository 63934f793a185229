// The double-byte code pages 932, 936, 949 and 950 to UTF-16, byte for byte as
// Windows converts with flags 0 (double_byte_rules.h).
//
// DecodeScalar and Decode take the whole text (NUL bytes included). With capacity 0
// they return the number of code units the text needs and write nothing; otherwise
// they write at most capacity units to output and return the number written. A
// null output with a non-zero capacity writes nothing and returns 0. Nothing past
// the units returned is changed.
#pragma once

#include <cstddef>
#include <string_view>

namespace code_pages {

// kGb18030 is GB18030 as these kernels read it (gb18030_pairs_rules.h), with
// marks for what DecodeGb18030 puts right.
enum class DoubleByteCodePage { k932, k936, k949, k950, kGb18030 };

// The reference decoder: plain, one byte at a time.
std::size_t DecodeScalar(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                         std::size_t capacity);

// The decoder the program uses; gives exactly what DecodeScalar gives, with the
// fastest kernel this CPU runs (double_byte_kernels.h), or the one the
// environment names.
std::size_t Decode(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                   std::size_t capacity);

struct DecodeProgress {
  std::size_t read;     // bytes of text used
  std::size_t written;  // code units written
  bool operator==(const DecodeProgress&) const = default;
};

// Fill mode that also tells how far it got: writes the units of text from its start
// until the text ends or capacity units are written, never splitting a pair, and
// returns the bytes those units took and their number. Decoding text.substr(read)
// next gives the rest of the units of text. Capacity 0 or a null output gives
// {0, 0}.
DecodeProgress DecodeSome(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                          std::size_t capacity);

// How many bytes of text can be decoded before more text comes: all but a lead
// byte at its end whose trail byte may follow. The text begins at a unit.
std::size_t Decodable(DoubleByteCodePage code_page, std::string_view text);

// What decoding text replaced: the units that stand for no character (a lead
// byte alone, a pair that maps to nothing or whose second byte cannot follow a
// lead byte), and of those, the ones that begin a four-byte GB18030 sequence (a
// lead byte, 30-39, a lead byte, 30-39), which code page 936 does not have.
struct Replaced {
  std::size_t units = 0;
  std::size_t four_byte_sequences = 0;
};
Replaced CountReplaced(DoubleByteCodePage code_page, std::string_view text);

// CountReplaced(code_page, text).units, told far faster from units, what text
// decodes to: every replaced unit is the default unit (DefaultUnit), and the
// others that are come from the text's own "?" (or in code page 932 its pair
// 81 45), which are looked for only where the units hold a default unit.
std::size_t ReplacedUnits(DoubleByteCodePage code_page, std::string_view text,
                          std::u16string_view units);

// The unit that stands for what does not map: U+30FB for 932, U+003F for the others.
char16_t DefaultUnit(DoubleByteCodePage code_page);

}  // namespace code_pages
