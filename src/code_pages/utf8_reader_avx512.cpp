// UTF-8 in blocks of 64 bytes with AVX-512. Each block is checked whole, with
// the three bytes before it, by three lookups of a nibble that together tell
// every pair of bytes that cannot follow each other (the method of Keiser and
// Lemire, "Validating UTF-8 in less than one instruction per byte"), and a
// check that the bytes a lead byte of three or four bytes needs are
// continuation bytes. The characters that begin in a block are then read at
// once: their first, second and third bytes compressed into three lists
// (vpcompressb), widened, and put together by the first byte's kind.

#include "code_pages/utf8_reader_avx512.h"

#if QUILLMERE_UTF8_READER_AVX512

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "code_pages/kernel_target.h"

namespace code_pages {

QUILLMERE_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")
QUILLMERE_UNDEFINED_REGISTERS_BEGIN

namespace {

// What is wrong with a byte after the byte before it, as bits that all three
// lookups must agree on. The first two look at the byte before (its high and
// its low nibble), the third at the byte's high nibble.
constexpr unsigned char kTooShort = 1 << 0;          // a lead byte, then no continuation byte
constexpr unsigned char kTooLong = 1 << 1;           // ASCII, then a continuation byte
constexpr unsigned char kOverlong3 = 1 << 2;         // E0, then 80-9F
constexpr unsigned char kTooLarge = 1 << 3;          // F4 90-BF, F5-FF 90-BF
constexpr unsigned char kSurrogate = 1 << 4;         // ED, then A0-BF
constexpr unsigned char kOverlong2 = 1 << 5;         // C0 or C1, then a continuation byte
constexpr unsigned char kTooLarge1000 = 1 << 6;      // F5-FF, then 80-8F
constexpr unsigned char kOverlong4 = 1 << 6;         // F0, then 80-8F
constexpr unsigned char kTwoContinuations = 1 << 7;  // right only as a third or fourth byte
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoContinuations;

struct Lookups {
  alignas(64) unsigned char first_high[64];
  alignas(64) unsigned char first_low[64];
  alignas(64) unsigned char second_high[64];
};

constexpr Lookups MakeLookups() {
  constexpr unsigned char first_high[16] = {kTooLong,
                                            kTooLong,
                                            kTooLong,
                                            kTooLong,
                                            kTooLong,
                                            kTooLong,
                                            kTooLong,
                                            kTooLong,
                                            kTwoContinuations,
                                            kTwoContinuations,
                                            kTwoContinuations,
                                            kTwoContinuations,
                                            kTooShort | kOverlong2,
                                            kTooShort,
                                            kTooShort | kOverlong3 | kSurrogate,
                                            kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
  constexpr unsigned char beyond = kCarry | kTooLarge | kTooLarge1000;
  constexpr unsigned char first_low[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                           kCarry | kOverlong2,
                                           kCarry,
                                           kCarry,
                                           kCarry | kTooLarge,
                                           beyond,
                                           beyond,
                                           beyond,
                                           beyond,
                                           beyond,
                                           beyond,
                                           beyond,
                                           beyond,
                                           beyond | kSurrogate,
                                           beyond,
                                           beyond};
  constexpr unsigned char continuation = kTooLong | kOverlong2 | kTwoContinuations;
  constexpr unsigned char second_high[16] = {kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             continuation | kOverlong3 | kTooLarge1000 | kOverlong4,
                                             continuation | kOverlong3 | kTooLarge,
                                             continuation | kSurrogate | kTooLarge,
                                             continuation | kSurrogate | kTooLarge,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort,
                                             kTooShort};
  Lookups lookups{};
  for (int i = 0; i < 64; ++i) {  // the same 16 bytes in each lane, as vpshufb looks up
    lookups.first_high[i] = first_high[i % 16];
    lookups.first_low[i] = first_low[i % 16];
    lookups.second_high[i] = second_high[i % 16];
  }
  return lookups;
}

constexpr Lookups kLookups = MakeLookups();

// The bytes of a block moved up by shift, the first shift bytes 00 (ASCII: the
// block begins at a character).
struct Before {
  alignas(64) unsigned char index[64];
};

constexpr Before MakeBefore() {
  Before before{};
  for (int i = 0; i < 64; ++i) before.index[i] = static_cast<unsigned char>(i == 0 ? 0 : i - 1);
  return before;
}

constexpr Before kBefore = MakeBefore();

inline __m512i HighNibbles(__m512i bytes) {
  return _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0F));
}

// The bytes before each of a block's bytes, by one, two and three: loaded, or
// for the first block, which begins at a character, its own bytes moved up
// with 00 (ASCII) before them.
struct Previous {
  __m512i one, two, three;
};

inline Previous PreviousOf(const unsigned char* text, std::size_t at, __m512i bytes) {
  if (at >= 3) {
    return {_mm512_loadu_si512(text + at - 1), _mm512_loadu_si512(text + at - 2),
            _mm512_loadu_si512(text + at - 3)};
  }
  const __m512i before = _mm512_load_si512(kBefore.index);
  const __m512i one = _mm512_maskz_permutexvar_epi8(~std::uint64_t{1}, before, bytes);
  const __m512i two = _mm512_maskz_permutexvar_epi8(~std::uint64_t{1}, before, one);
  return {one, two, _mm512_maskz_permutexvar_epi8(~std::uint64_t{1}, before, two)};
}

// Whether no byte of a block is wrong after the bytes before it, and no byte
// begins a character of four bytes. A character the block's end cuts off is
// checked with the next block.
inline bool ValidBlock(__m512i bytes, const Previous& previous) {
  const __m512i first_high =
      _mm512_shuffle_epi8(_mm512_load_si512(kLookups.first_high), HighNibbles(previous.one));
  const __m512i first_low =
      _mm512_shuffle_epi8(_mm512_load_si512(kLookups.first_low),
                          _mm512_and_si512(previous.one, _mm512_set1_epi8(0x0F)));
  const __m512i second_high =
      _mm512_shuffle_epi8(_mm512_load_si512(kLookups.second_high), HighNibbles(bytes));
  const __m512i wrong = _mm512_ternarylogic_epi32(first_high, first_low, second_high, 0x80);
  // A third or fourth byte must be a continuation byte, as kTwoContinuations has it.
  const std::uint64_t must_continue =
      _mm512_cmpge_epu8_mask(previous.two, _mm512_set1_epi8(static_cast<char>(0xE0))) |
      _mm512_cmpge_epu8_mask(previous.three, _mm512_set1_epi8(static_cast<char>(0xF0)));
  const __m512i expected =
      _mm512_maskz_mov_epi8(must_continue, _mm512_set1_epi8(static_cast<char>(0x80)));
  const std::uint64_t errors = _mm512_cmpneq_epi8_mask(wrong, expected);
  const std::uint64_t four_bytes =
      _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(0xF0)));
  return (errors | four_bytes) == 0;
}

// The positions of the block's bytes that begin a character.
inline std::uint64_t Starts(__m512i bytes) {
  return ~_mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, _mm512_set1_epi8(static_cast<char>(0xC0))),
                                 _mm512_set1_epi8(static_cast<char>(0x80)));
}

// The bytes of the character whose lead byte (of checked text) is lead.
inline unsigned CharacterSize(unsigned lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : 3; }

// The end of the last whole character of the checked text before end (> 0):
// end, or the start of a character that end cuts off.
inline std::size_t WholeUpTo(const unsigned char* text, std::size_t end) {
  std::size_t lead = end - 1;
  for (int back = 0; back < 2 && lead > 0 && (text[lead] & 0xC0) == 0x80; ++back) --lead;
  return lead + CharacterSize(text[lead]) <= end ? end : lead;
}

// Units of 32 characters from their first, second and third bytes (16 bits each).
inline __m512i Units(__m512i first, __m512i second, __m512i third) {
  const __m512i low_six = _mm512_set1_epi16(0x3F);
  const std::uint32_t two_or_more = _mm512_cmpge_epu16_mask(first, _mm512_set1_epi16(0xC0));
  const std::uint32_t three = _mm512_cmpge_epu16_mask(first, _mm512_set1_epi16(0xE0));
  const __m512i second_six = _mm512_and_si512(second, low_six);
  // Three bytes: the lead's low four bits above 12 (the shift drops the rest).
  const __m512i of_three = _mm512_or_si512(
      _mm512_or_si512(_mm512_slli_epi16(first, 12), _mm512_slli_epi16(second_six, 6)),
      _mm512_and_si512(third, low_six));
  const __m512i of_two = _mm512_or_si512(
      _mm512_slli_epi16(_mm512_and_si512(first, _mm512_set1_epi16(0x1F)), 6), second_six);
  const __m512i units = _mm512_mask_mov_epi16(first, two_or_more, of_two);
  return _mm512_mask_mov_epi16(units, three, of_three);
}

inline __m512i Widen(__m256i bytes) { return _mm512_cvtepu8_epi16(bytes); }

}  // namespace

std::size_t ValidUtf8Avx512(const unsigned char* text, std::size_t length) {
  std::size_t i = 0;
  for (; length - i >= 64; i += 64) {
    const __m512i bytes = _mm512_loadu_si512(text + i);
    if (_mm512_movepi8_mask(bytes) == 0 && (i == 0 || text[i - 1] < 0x80)) continue;
    if (!ValidBlock(bytes, PreviousOf(text, i, bytes))) break;
  }
  // A character cut off where it stopped is not checked whole.
  return i == 0 ? 0 : WholeUpTo(text, i);
}

// Blocks at every 64 bytes: the characters that begin in a block are read
// there, their second and third bytes perhaps from the next block, which is
// checked next. Until it is, the block's last character is not counted as read.
Utf8Read ReadUtf8Avx512(const unsigned char* text, std::size_t length, char16_t* output) {
  std::size_t k = 0;
  Utf8Read checked;  // up to the last character that the blocks so far hold whole
  for (std::size_t i = 0; length - i >= 66; i += 64) {
    const __m512i bytes = _mm512_loadu_si512(text + i);
    if (_mm512_movepi8_mask(bytes) == 0 && (i == 0 || text[i - 1] < 0x80)) {
      _mm512_storeu_si512(output + k, Widen(_mm512_castsi512_si256(bytes)));
      _mm512_storeu_si512(output + k + 32, Widen(_mm512_extracti64x4_epi64(bytes, 1)));
      k += 64;
      checked = {i + 64, k};
      continue;
    }
    if (!ValidBlock(bytes, PreviousOf(text, i, bytes))) break;
    const std::uint64_t starts = Starts(bytes);
    const __m512i firsts = _mm512_maskz_compress_epi8(starts, bytes);
    const __m512i seconds = _mm512_maskz_compress_epi8(starts, _mm512_loadu_si512(text + i + 1));
    const __m512i thirds = _mm512_maskz_compress_epi8(starts, _mm512_loadu_si512(text + i + 2));
    // At most 64 characters, and room for 64 units: length - i >= 64.
    _mm512_storeu_si512(output + k, Units(Widen(_mm512_castsi512_si256(firsts)),
                                          Widen(_mm512_castsi512_si256(seconds)),
                                          Widen(_mm512_castsi512_si256(thirds))));
    _mm512_storeu_si512(output + k + 32, Units(Widen(_mm512_extracti64x4_epi64(firsts, 1)),
                                               Widen(_mm512_extracti64x4_epi64(seconds, 1)),
                                               Widen(_mm512_extracti64x4_epi64(thirds, 1))));
    k += static_cast<std::size_t>(_mm_popcnt_u64(starts));
    // The block's last character is read only once the next block is checked.
    const auto last = static_cast<unsigned>(std::bit_width(starts)) - 1;
    checked =
        last + CharacterSize(text[i + last]) > 64 ? Utf8Read{i + last, k - 1} : Utf8Read{i + 64, k};
  }
  return checked;
}

QUILLMERE_UNDEFINED_REGISTERS_END
QUILLMERE_TARGET_END

}  // namespace code_pages

#endif
