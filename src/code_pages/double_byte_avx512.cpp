// The AVX-512 kernels (F, BW, VL, VBMI, VBMI2), one 64-byte block to a register.
//
// Fill mode compresses, for up to eight blocks, the bytes at the unit positions
// and the bytes after them (vpcompressb) and interleaves them (vpermt2b) into the
// list of the units' indices into the code page's kFirstUnits, and compresses
// from it the indices of the units whose first byte is 80-FF (vpcompressw). A
// block of pairs only, as most of a Chinese novel is, needs none of that: its
// bytes are the indices. Then one loop looks units up, one load each: this CPU's
// gathers are no faster than that. In Chinese text every unit is looked up in
// place; in mixed text only those of the second list, and runs of 32 units are
// written at once, ASCII bytes widened with the looked-up units expanded between
// them (vpexpandw). Nothing is written past the units: the last run's store is
// masked. GB18030's units are looked at for marks as they are written, and a
// batch that has one is put right at once (FillGb18030Avx512).

#include "code_pages/double_byte_kernels.h"

#if QUILLMERE_KERNELS_AVX512

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "code_pages/double_byte_table.h"
#include "code_pages/gb18030_marks.h"
#include "code_pages/gb18030_pairs_rules.h"
#include "code_pages/kernel_target.h"

QUILLMERE_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")

#include "code_pages/double_byte_x86.h"

namespace code_pages::kernels {
namespace {

inline __m512i Load64(const unsigned char* p) { return _mm512_loadu_si512(p); }

inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The bytes of range among 64 bytes: bytes - range.first below their number,
// unsigned.
template <LeadRange range>
inline std::uint64_t InRangeMask(__m512i bytes) {
  constexpr int kCount = static_cast<int>(range.last - range.first + 1);
  return _mm512_cmplt_epu8_mask(
      _mm512_sub_epi8(bytes, _mm512_set1_epi8(static_cast<char>(range.first))),
      _mm512_set1_epi8(static_cast<char>(kCount)));
}

// The lead bytes of 64 bytes.
template <typename CodePage>
inline std::uint64_t LeadMask(__m512i bytes) {
  if constexpr (CodePage::kMoreLeads.Empty()) {
    return InRangeMask<CodePage::kLeads>(bytes);
  } else {
    return InRangeMask<CodePage::kLeads>(bytes) | InRangeMask<CodePage::kMoreLeads>(bytes);
  }
}

// The pair starts of the block bytes, whose next bytes are next. The carry takes
// the first position out of those that can start a pair: a mask, not a branch,
// which the carry, following the text, would often mispredict.
template <typename CodePage>
inline std::uint64_t BlockPairStarts(__m512i bytes, __m512i next, std::uint64_t carry) {
  const std::uint64_t can_start = _mm512_mask_test_epi8_mask(LeadMask<CodePage>(bytes), next, next);
  return PairStarts(can_start & ~carry);
}

// The bytes after each byte of a block: its bytes moved down by one, and after
// them after, the byte after the block. One permute instead of a second load that
// always straddles two cache lines.
inline __m512i NextBytes(__m512i bytes, unsigned char after) {
  const __m512i down = _mm512_set_epi8(
      64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42,
      41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
      18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  return _mm512_permutex2var_epi8(bytes, down, _mm512_castsi128_si512(_mm_cvtsi32_si128(after)));
}

// The byte permutes that interleave the first and the second bytes of 64 units
// (two registers) into their 16-bit table indices: units 0-31, then 32-63.
struct Interleave {
  alignas(64) unsigned char bytes[2][64];
};

constexpr Interleave MakeInterleave() {
  Interleave interleave{};
  for (int half = 0; half < 2; ++half) {
    for (int j = 0; j < 32; ++j) {
      interleave.bytes[half][2 * j] = static_cast<unsigned char>(32 * half + j);
      interleave.bytes[half][2 * j + 1] = static_cast<unsigned char>(64 + 32 * half + j);
    }
  }
  return interleave;
}

constexpr Interleave kInterleave = MakeInterleave();

constexpr int kBatchBlocks = 8;

// The table indices of the units of up to eight blocks: of every unit, and of
// the units whose first byte is 80-FF (the others are that byte), with room for
// the whole vectors written at the end.
struct Lists {
  alignas(64) std::uint16_t all[kBatchBlocks * kBlock + kBlock];
  alignas(64) std::uint16_t wide[kBatchBlocks * kBlock + kBlock];
  alignas(64) char16_t wide_units[kBatchBlocks * kBlock + kBlock];
};

// How many entries the lists have. Kept apart from them, in a local of the loop
// of blocks: beside the arrays, every vector store into them (a type that may
// alias anything) sent the counts to memory and back, one block after another.
struct Counts {
  std::size_t all = 0;
  std::size_t wide = 0;
};

// Appends the units of the block at p to the lists (the wide list only when
// list_wide; WriteUnits makes it otherwise) and returns its pair starts. Always
// inlined into the loop of blocks: as a call, which GCC makes of it otherwise,
// it costs every block.
template <typename CodePage>
[[gnu::always_inline]] inline std::uint64_t AppendUnits(const unsigned char* p, std::uint64_t carry,
                                                        bool list_wide, Lists& lists,
                                                        Counts& counts) {
  PrefetchAhead(p);
  const __m512i bytes = Load64(p);
  const __m512i next = NextBytes(bytes, p[kBlock]);
  const std::uint64_t starts = BlockPairStarts<CodePage>(bytes, next, carry);
  // A block of pairs only, as most of a Chinese novel is: its units' indices are
  // its bytes from the first unit on, read as 32 16-bit words.
  if (starts == OnlyPairs(carry)) {
    const __m512i words = Load64(p + carry);
    _mm512_storeu_si512(lists.all + counts.all, words);
    if (list_wide) _mm512_storeu_si512(lists.wide + counts.wide, words);
    counts.all += 32;
    counts.wide += 32;
    return starts;
  }
  // Every position that is not the trail byte of a pair starts a unit.
  const std::uint64_t units = ~(starts << 1 | carry);
  const __m512i firsts = _mm512_maskz_compress_epi8(units, bytes);
  const __m512i seconds = _mm512_maskz_compress_epi8(units, next);
  const __m512i low =
      _mm512_permutex2var_epi8(firsts, _mm512_load_si512(kInterleave.bytes[0]), seconds);
  const __m512i high =
      _mm512_permutex2var_epi8(firsts, _mm512_load_si512(kInterleave.bytes[1]), seconds);
  _mm512_storeu_si512(lists.all + counts.all, low);
  _mm512_storeu_si512(lists.all + counts.all + 32, high);
  counts.all += static_cast<std::size_t>(_mm_popcnt_u64(units));
  const std::uint64_t wide = _mm512_movepi8_mask(firsts);
  if (!list_wide) {
    counts.wide += static_cast<std::size_t>(_mm_popcnt_u64(wide));
    return starts;
  }
  const auto wide_low = static_cast<__mmask32>(wide);
  const auto wide_high = static_cast<__mmask32>(wide >> 32);
  _mm512_storeu_si512(lists.wide + counts.wide, _mm512_maskz_compress_epi16(wide_low, low));
  counts.wide += static_cast<std::size_t>(_mm_popcnt_u32(wide_low));
  _mm512_storeu_si512(lists.wide + counts.wide, _mm512_maskz_compress_epi16(wide_high, high));
  counts.wide += static_cast<std::size_t>(_mm_popcnt_u32(wide_high));
  return starts;
}

// GB18030's marks and U+FFFD (gb18030_pairs_rules.h), which only its units can
// be, among 32 units.
template <typename CodePage>
constexpr bool kHasMarks = std::is_same_v<CodePage, CodePageGb18030>;

inline __mmask32 MarksOf(__m512i units) {
  const __m512i high = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogate = _mm512_set1_epi16(static_cast<short>(0xD800));
  const __m512i replacement = _mm512_set1_epi16(static_cast<short>(kReplacementCharacter));
  return _mm512_cmpeq_epi16_mask(_mm512_and_si512(units, high), surrogate) |
         _mm512_cmpeq_epi16_mask(units, replacement);
}

// Writes the units of the lists to out, and returns whether every unit was
// looked up. When nearly all units need the table, every unit is looked up in
// place; otherwise only the wide ones are (listed here first, from the list of
// all, when wide_listed is false), and each run of 32 units is their first
// bytes widened with those units expanded into their lanes.
template <typename CodePage>
inline bool WriteUnits(Lists& lists, Counts counts, bool wide_listed, char16_t* out,
                       std::size_t& first_mark) {
  const std::size_t count = counts.all;
  first_mark = count;
  if (counts.wide * 8 >= count * 7) {
#pragma GCC unroll 8
    for (std::size_t j = 0; j < count; ++j) out[j] = CodePage::kFirstUnits[lists.all[j]];
    if constexpr (kHasMarks<CodePage>) {
      for (std::size_t j = 0; j < count; j += 32) {
        const std::size_t left = count - j;
        const __mmask32 marks = MarksOf(_mm512_maskz_loadu_epi16(
            left >= 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(left)), out + j));
        if (marks != 0) {
          first_mark = j + static_cast<std::size_t>(_tzcnt_u32(marks));
          break;
        }
      }
    }
    return true;
  }
  if (!wide_listed) {
    std::size_t listed = 0;
    for (std::size_t j = 0; j < count; j += 32) {
      const __m512i indices = _mm512_loadu_si512(lists.all + j);
      const std::size_t left = count - j;
      const __mmask32 wide = _mm512_movepi16_mask(_mm512_slli_epi16(indices, 8)) &
                             (left >= 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(left)));
      _mm512_storeu_si512(lists.wide + listed, _mm512_maskz_compress_epi16(wide, indices));
      listed += static_cast<std::size_t>(_mm_popcnt_u32(wide));
    }
  }
#pragma GCC unroll 4
  for (std::size_t j = 0; j < counts.wide; ++j) {
    lists.wide_units[j] = CodePage::kFirstUnits[lists.wide[j]];
  }
  // The runs read whole vectors: zeros follow the entries.
  _mm512_storeu_si512(lists.all + count, _mm512_setzero_si512());
  const __m512i low_bytes = _mm512_set1_epi16(0x00FF);
  std::size_t wide_at = 0;
  for (std::size_t j = 0; j < count; j += 32) {
    const __m512i indices = _mm512_loadu_si512(lists.all + j);
    const __mmask32 wide = _mm512_movepi16_mask(_mm512_slli_epi16(indices, 8));
    const __m512i units = _mm512_mask_expand_epi16(_mm512_and_si512(indices, low_bytes), wide,
                                                   _mm512_loadu_si512(lists.wide_units + wide_at));
    wide_at += static_cast<std::size_t>(_mm_popcnt_u32(wide));
    if constexpr (kHasMarks<CodePage>) {
      const __mmask32 marks = MarksOf(units);
      if (marks != 0 && first_mark == count) {
        first_mark = j + static_cast<std::size_t>(_tzcnt_u32(marks));
      }
    }
    const std::size_t left = count - j;
    if (left >= 32) {
      _mm512_storeu_si512(out + j, units);
    } else {
      _mm512_mask_storeu_epi16(out + j, _bzhi_u32(~0u, static_cast<unsigned>(left)), units);
    }
  }
  return false;
}

template <typename CodePage>
struct Compressed {
  static constexpr std::size_t kRoom = kBlock;  // a block gives at most 64 units

  static bool AllAscii(const unsigned char* p) { return _mm512_movepi8_mask(Load64(p)) == 0; }

  static void WidenAscii(const Buffers& b, Position& at) {
    do {
      const unsigned char* p = b.in + at.i;
      char16_t* put = b.out + at.k;
      _mm512_storeu_si512(put, _mm512_cvtepu8_epi16(Load32(p)));
      _mm512_storeu_si512(put + 32, _mm512_cvtepu8_epi16(Load32(p + 32)));
      at.i += kBlock;
      at.k += kBlock;
    } while (b.length - at.i > kBlock && b.capacity - at.k >= kBlock && AllAscii(b.in + at.i));
  }

  // Up to eight blocks, fewer where an ASCII block follows (likely to go on: the
  // widening takes it), or the text or capacity runs short. After blocks whose
  // units were all looked up, the next are taken to be like them, and their
  // wide units are listed only if they turn out not to be.
  static std::size_t Decode(const Buffers& b, Position& at) {
    Lists lists;
    Counts counts;
    const bool list_wide = !at.nearly_all_pairs;
    const std::size_t room = b.capacity - at.k;
    std::size_t i = at.i;
    std::uint64_t carry = at.carry;
    int blocks = 0;
    do {
      carry = AppendUnits<CodePage>(b.in + i, carry, list_wide, lists, counts) >> 63;
      i += kBlock;
    } while (++blocks < kBatchBlocks && b.length - i > kBlock && room - counts.all >= kRoom &&
             !AllAscii(b.in + i));
    at.i = i;
    at.carry = carry;
    std::size_t first_mark;
    at.nearly_all_pairs = WriteUnits<CodePage>(lists, counts, list_wide, b.out + at.k, first_mark);
    at.k += counts.all;
    return first_mark;
  }
};

// GB18030's batches, each put right once written: after its first mark, if it
// has one, and but for a first half at its end, whose code is read again from
// its lead byte with the next batch.
struct MarksPutRight : Compressed<CodePageGb18030> {
  static void Decode(const Buffers& b, Position& at) {
    const std::size_t first = at.k;
    const std::size_t mark = Compressed<CodePageGb18030>::Decode(b, at);
    char16_t* const units = b.out + first;
    std::size_t count = at.k - first;
    if (mark == count) return;
    if (gb18030::EndsInFirstHalf(units + mark, count - mark)) {
      at.i -= 2 - at.carry;  // the half's lead byte, which the carry may have passed
      at.carry = 0;
      --count;
    }
    char16_t copy[kBatchBlocks * kBlock];
    at.k = first + mark + gb18030::PutMarksRight(units + mark, count - mark, copy, at.replaced);
  }
};

// The pair starts of a block, for the count kernel.
template <typename CodePage>
struct Counted {
  static std::uint64_t Starts(const unsigned char* p, std::uint64_t carry) {
    const __m512i bytes = Load64(p);
    if (_mm512_movepi8_mask(bytes) == 0) return 0;  // no lead byte, no pair
    return BlockPairStarts<CodePage>(bytes, Load64(p + 1), carry);
  }
  static std::size_t Popcount(std::uint64_t bits) {
    return static_cast<std::size_t>(_mm_popcnt_u64(bits));
  }
};

}  // namespace

template <typename CodePage>
DecodeProgress FillAvx512(const unsigned char* in, std::size_t length, char16_t* out,
                          std::size_t capacity) {
  return FillBlocks<CodePage, Compressed<CodePage>>({in, length, out, capacity});
}

template <typename CodePage>
std::size_t CountAvx512(const unsigned char* in, std::size_t length) {
  return CountBlocks<CodePage, Counted<CodePage>>(in, length);
}

Gb18030Fill FillGb18030Avx512(const unsigned char* in, std::size_t length, char16_t* out) {
  const Buffers b{in, length, out, length};
  const Position at = DecodeBlocks<MarksPutRight>(b);
  return {FillRest<CodePageGb18030>(b, at), at.k, at.replaced};
}

#define QUILLMERE_INSTANTIATE(CodePage)                                                      \
  template DecodeProgress FillAvx512<CodePage>(const unsigned char*, std::size_t, char16_t*, \
                                               std::size_t);                                 \
  template std::size_t CountAvx512<CodePage>(const unsigned char*, std::size_t);
QUILLMERE_EACH_DOUBLE_BYTE_CODE_PAGE(QUILLMERE_INSTANTIATE)
#undef QUILLMERE_INSTANTIATE

}  // namespace code_pages::kernels

QUILLMERE_TARGET_END

#endif  // QUILLMERE_KERNELS_AVX512
