// Units into UTF-8 many at a time: each unit's first, middle and last byte are
// made for all at once (the first byte as the unit itself, as C0 and its top
// five bits, or as E0 and its top four), laid out as four bytes a unit, and
// the bytes each unit needs are kept (the first; the first and last; or all
// three): eight units with SSE4.1, by a byte shuffle chosen by their lengths;
// 32 with AVX-512, by a byte compress.

#include "code_pages/utf8_writer_x86.h"

#if QUILLMERE_UTF8_WRITER_X86

#include <immintrin.h>

#include <cstdint>

#include "code_pages/kernel_target.h"

namespace code_pages {
namespace {

// For four units laid out as F M L 0 each, indexed by a mask whose bit j says
// that unit j takes two bytes or more and bit 4 + j that it takes three.
struct LengthTable {
  alignas(16) unsigned char shuffle[256][16];
  unsigned char length[256];
};

constexpr LengthTable MakeLengthTable() {
  LengthTable table{};
  for (int mask = 0; mask < 256; ++mask) {
    int to = 0;
    for (int unit = 0; unit < 4; ++unit) {
      const bool two = (mask >> unit & 1) != 0;
      const bool three = (mask >> (4 + unit) & 1) != 0;
      table.shuffle[mask][to++] = static_cast<unsigned char>(4 * unit);
      if (three) table.shuffle[mask][to++] = static_cast<unsigned char>(4 * unit + 1);
      if (two || three) table.shuffle[mask][to++] = static_cast<unsigned char>(4 * unit + 2);
    }
    table.length[mask] = static_cast<unsigned char>(to);
    for (; to < 16; ++to) table.shuffle[mask][to] = 0x80;
  }
  return table;
}

constexpr LengthTable kLengths = MakeLengthTable();

}  // namespace

bool HasUtf8WriterSse41() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
  }();
  return has;
}

QUILLMERE_TARGET_BEGIN("ssse3,sse4.1")

Utf8Written WriteUtf8Sse41(const char16_t* units, std::size_t count, unsigned char* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i beyond_two = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogates = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i low_six = _mm_set1_epi16(0x3F);
  std::size_t i = 0;
  std::size_t put = 0;
  while (i + 10 <= count) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i high_bits = _mm_and_si128(eight, beyond_two);
    const __m128i one = _mm_cmpeq_epi16(_mm_and_si128(eight, beyond_ascii), zero);
    const __m128i up_to_two = _mm_cmpeq_epi16(high_bits, zero);
    const unsigned short_units =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(one, up_to_two)));
    if (short_units == 0xFFFF) {  // all ASCII
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + put), _mm_packus_epi16(eight, eight));
      i += 8;
      put += 8;
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high_bits, surrogates)) != 0) break;
    const __m128i first_of_three = _mm_or_si128(_mm_srli_epi16(eight, 12), _mm_set1_epi16(0xE0));
    const __m128i first_of_two = _mm_or_si128(_mm_srli_epi16(eight, 6), _mm_set1_epi16(0xC0));
    __m128i first = _mm_blendv_epi8(first_of_three, first_of_two, up_to_two);
    first = _mm_blendv_epi8(first, eight, one);
    const __m128i middle =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(eight, 2), _mm_set1_epi16(0x3F00)),
                     _mm_set1_epi16(static_cast<short>(0x8000)));
    const __m128i first_middle = _mm_or_si128(first, middle);
    const __m128i last = _mm_or_si128(_mm_and_si128(eight, low_six), _mm_set1_epi16(0x80));
    const unsigned longer = ~short_units & 0xFFFF;  // bits 0-7: two bytes or more; 8-15: three
    const unsigned low_mask = (longer & 0x0F) | (longer >> 4 & 0xF0);
    const unsigned high_mask = (longer >> 4 & 0x0F) | (longer >> 8 & 0xF0);
    const __m128i low = _mm_unpacklo_epi16(first_middle, last);
    const __m128i high = _mm_unpackhi_epi16(first_middle, last);
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out + put),
        _mm_shuffle_epi8(
            low, _mm_load_si128(reinterpret_cast<const __m128i*>(kLengths.shuffle[low_mask]))));
    put += kLengths.length[low_mask];
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out + put),
        _mm_shuffle_epi8(
            high, _mm_load_si128(reinterpret_cast<const __m128i*>(kLengths.shuffle[high_mask]))));
    put += kLengths.length[high_mask];
    i += 8;
  }
  return {i, put};
}

QUILLMERE_TARGET_END

#if defined(__x86_64__)
QUILLMERE_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,popcnt")
QUILLMERE_UNDEFINED_REGISTERS_BEGIN

// The byte permutes that lay out the first and middle bytes (as one 16-bit
// word a unit) and the last bytes (the low byte of one) of 32 units as four
// bytes a unit, first, middle, last and a spare: units 0-15, then 16-31.
struct LayOut {
  alignas(64) unsigned char bytes[2][64];
};

constexpr LayOut MakeLayOut() {
  LayOut lay_out{};
  for (int half = 0; half < 2; ++half) {
    for (int j = 0; j < 16; ++j) {
      const int unit = 16 * half + j;
      lay_out.bytes[half][4 * j] = static_cast<unsigned char>(2 * unit);
      lay_out.bytes[half][4 * j + 1] = static_cast<unsigned char>(2 * unit + 1);
      lay_out.bytes[half][4 * j + 2] = static_cast<unsigned char>(64 + 2 * unit);
      lay_out.bytes[half][4 * j + 3] = static_cast<unsigned char>(64 + 2 * unit + 1);
    }
  }
  return lay_out;
}

constexpr LayOut kLayOut = MakeLayOut();

Utf8Written WriteUtf8Avx512(const char16_t* units, std::size_t count, unsigned char* out) {
  std::size_t i = 0;
  std::size_t put = 0;
  // 32 units at a time, in 16-bit lanes. A byte a unit does not take is made 0,
  // so that the bytes to keep are the first of every unit and the others that
  // are not 0. 32 units take 96 bytes at most; the second store ends at most
  // 48 + 64 bytes on, which the room of 37 units holds.
  const __m512i beyond_ascii = _mm512_set1_epi16(static_cast<short>(0xFF80));
  const __m512i beyond_two = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogates = _mm512_set1_epi16(static_cast<short>(0xD800));
  while (i + 37 <= count) {
    const __m512i u = _mm512_loadu_si512(units + i);
    const __mmask32 two_or_more = _mm512_test_epi16_mask(u, beyond_ascii);
    if (two_or_more == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + put), _mm512_cvtepi16_epi8(u));
      i += 32;
      put += 32;
      continue;
    }
    const __m512i high_bits = _mm512_and_si512(u, beyond_two);
    if (_mm512_cmpeq_epi16_mask(high_bits, surrogates) != 0) break;
    const __mmask32 three = _mm512_test_epi16_mask(u, beyond_two);
    // The first byte, and for three bytes the middle one above it, with its
    // leading bits 10.
    __m512i first = _mm512_mask_mov_epi16(
        u, two_or_more, _mm512_or_si512(_mm512_srli_epi16(u, 6), _mm512_set1_epi16(0xC0)));
    first = _mm512_mask_mov_epi16(
        first, three,
        _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi16(u, 12),
                                        _mm512_set1_epi16(static_cast<short>(0x80E0))),
                        _mm512_and_si512(_mm512_slli_epi16(u, 2), _mm512_set1_epi16(0x3F00))));
    const __m512i last = _mm512_maskz_mov_epi16(
        two_or_more, _mm512_ternarylogic_epi32(u, _mm512_set1_epi16(0x3F), _mm512_set1_epi16(0x80),
                                               0xEA));  // (u & 3F) | 80
    const __m512i low = _mm512_permutex2var_epi8(first, _mm512_load_si512(kLayOut.bytes[0]), last);
    const __m512i high = _mm512_permutex2var_epi8(first, _mm512_load_si512(kLayOut.bytes[1]), last);
    constexpr std::uint64_t kFirsts = 0x1111111111111111u;
    const std::uint64_t keep_low = _mm512_test_epi8_mask(low, low) | kFirsts;
    const std::uint64_t keep_high = _mm512_test_epi8_mask(high, high) | kFirsts;
    _mm512_storeu_si512(out + put, _mm512_maskz_compress_epi8(keep_low, low));
    put += static_cast<std::size_t>(_mm_popcnt_u64(keep_low));
    _mm512_storeu_si512(out + put, _mm512_maskz_compress_epi8(keep_high, high));
    put += static_cast<std::size_t>(_mm_popcnt_u64(keep_high));
    i += 32;
  }
  return {i, put};
}

QUILLMERE_UNDEFINED_REGISTERS_END
QUILLMERE_TARGET_END
#endif

}  // namespace code_pages

#endif
