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
// DecodeScalar and Decode take the whole text (NUL bytes included). With capacity 0
// they return the number of code units the text needs and write nothing; otherwise
// they write at most capacity units to output and return the number written. A
// null output with a non-zero capacity writes nothing and returns 0. Nothing past
// the units returned is changed.
#pragma once

#include <cstddef>
#include <string_view>

namespace cp936 {

// The reference decoder: plain, one byte at a time.
std::size_t DecodeScalar(std::string_view text, char16_t* output, std::size_t capacity);

// The decoder the program uses; gives exactly what DecodeScalar gives, with the
// fastest kernel this CPU runs (code_page_936_kernels.h).
std::size_t Decode(std::string_view text, char16_t* output, std::size_t capacity);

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
DecodeProgress DecodeSome(std::string_view text, char16_t* output, std::size_t capacity);

}  // namespace cp936
