// Runs of ASCII, the part of most text every decoder here widens alike.
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace code_pages {

// Widens the run of ASCII bytes at the start of text (of length bytes) into
// output, 16 at a time where SSE2 is there; returns the run's length.
inline std::size_t WidenAsciiRun(const unsigned char* text, std::size_t length, char16_t* output) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= length) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (high != 0) {
      const std::size_t end = i + static_cast<unsigned>(std::countr_zero(high));
      for (; i < end; ++i) output[i] = text[i];
      return i;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i + 8), _mm_unpackhi_epi8(bytes, zero));
    i += 16;
  }
#endif
  while (i < length && text[i] < 0x80) {
    output[i] = text[i];
    ++i;
  }
  return i;
}

}  // namespace code_pages
