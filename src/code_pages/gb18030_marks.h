// Putting right the marks that the double-byte kernels write for GB18030
// (gb18030_pairs_rules.h): after the whole of what a kernel wrote
// (DecodeGb18030), or after each batch of blocks while its units are still in
// the cache (the AVX-512 kernel, FillGb18030Avx512). Internal to
// src/code_pages.
#pragma once

#include <cstddef>

namespace code_pages::gb18030 {

// Whether the count units end in the first half of a four-byte code, whose
// second half may come next: halves pair up from the first of a run, so a run
// of odd length ends them.
bool EndsInFirstHalf(const char16_t* units, std::size_t count);

// Writes GB18030's units for the count units a kernel wrote, in place: units up
// to the first mark stay, a four-byte code's two halves give one unit or two,
// and the units after a code move down to close the gap. A mark that gives two
// units for one (a byte read again, a code past the BMP) where no code has left
// room takes the rest from copy, which has room for count units. Returns the
// units written, at most one for each byte the count units took, and adds what
// was replaced; the units must not end in a first half (EndsInFirstHalf).
std::size_t PutMarksRight(char16_t* units, std::size_t count, char16_t* copy,
                          std::size_t& replaced);

}  // namespace code_pages::gb18030
