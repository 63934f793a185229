// The AVX-512 kernels (F, BW, VL, VBMI, VBMI2), one 64-byte block to a register.
//
// Fill mode lists the units of up to eight blocks, then one loop looks units up
// in the code page's kFirstUnits, one load each: this CPU's gathers are no
// faster than that. In mixed text only the units whose first byte is 80-FF are
// looked up: their first bytes and the bytes after them are compressed
// (vpcompressb) and interleaved (vpermt2b) into their indices, the first bytes
// of all units are compressed beside them, and runs of 32 units are written at
// once, the first bytes widened with the looked-up units expanded between them
// (vpexpandw). In Chinese text every unit is looked up in place, from the list
// of all units' indices. A block of pairs only, as most of a Chinese novel is,
// needs no compress or interleave: its bytes are the indices. Nothing is written
// past the units: the last run's store is masked. GB18030's units are looked at
// for marks as they are written, and a batch that has one is put right at once
// (FillGb18030Avx512).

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
QUILLMERE_UNDEFINED_REGISTERS_BEGIN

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

// The units of up to eight blocks, listed one of two ways, with room for the
// whole vectors written at the end. Text of pairs nearly only lists every
// unit's table index (all), to look every unit up in place. Other text lists
// every unit's first byte (firsts) and the table indices of the units whose
// first byte is 80-FF (wide), the only ones looked up (into wide_units).
struct Lists {
  alignas(64) std::uint16_t all[kBatchBlocks * kBlock + kBlock];
  alignas(64) unsigned char firsts[kBatchBlocks * kBlock + kBlock];
  alignas(64) std::uint16_t wide[kBatchBlocks * kBlock + kBlock];
  alignas(64) char16_t wide_units[kBatchBlocks * kBlock + kBlock];
};

// How many entries the lists have: all or firsts, and wide (counted, not
// listed, beside all). Kept apart from them, in a local of the loop of blocks:
// beside the arrays, every vector store into them (a type that may alias
// anything) sent the counts to memory and back, one block after another.
struct Counts {
  std::size_t all = 0;
  std::size_t wide = 0;
};

// The units of the block at p, whose pair starts starts are, in the list of
// all. A block of pairs only, as most of a Chinese novel is, has its bytes for
// indices, from its first unit on, read as 32 16-bit words.
inline void ListAll(const unsigned char* p, __m512i bytes, __m512i next, std::uint64_t starts,
                    std::uint64_t carry, Lists& lists, Counts& counts) {
  if (starts == OnlyPairs(carry)) {
    _mm512_storeu_si512(lists.all + counts.all, Load64(p + carry));
    counts.all += 32;
    counts.wide += 32;
    return;
  }
  // Every position that is not the trail byte of a pair starts a unit.
  const std::uint64_t units = ~(starts << 1 | carry);
  const __m512i firsts = _mm512_maskz_compress_epi8(units, bytes);
  const __m512i seconds = _mm512_maskz_compress_epi8(units, next);
  _mm512_storeu_si512(
      lists.all + counts.all,
      _mm512_permutex2var_epi8(firsts, _mm512_load_si512(kInterleave.bytes[0]), seconds));
  _mm512_storeu_si512(
      lists.all + counts.all + 32,
      _mm512_permutex2var_epi8(firsts, _mm512_load_si512(kInterleave.bytes[1]), seconds));
  counts.all += static_cast<std::size_t>(_mm_popcnt_u64(units));
  counts.wide += static_cast<std::size_t>(_mm_popcnt_u64(_mm512_movepi8_mask(firsts)));
}

// The same in the lists of firsts and of wide units: the wide units' first
// and second bytes compressed and interleaved, the second half only where more
// than 32 units are wide (single bytes 80-FF, as code page 932's katakana).
inline void ListWide(const unsigned char* p, __m512i bytes, __m512i next, std::uint64_t starts,
                     std::uint64_t carry, Lists& lists, Counts& counts) {
  if (starts == OnlyPairs(carry)) {
    const __m512i words = Load64(p + carry);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lists.firsts + counts.all),
                        _mm512_cvtepi16_epi8(words));
    _mm512_storeu_si512(lists.wide + counts.wide, words);
    counts.all += 32;
    counts.wide += 32;
    return;
  }
  const std::uint64_t units = ~(starts << 1 | carry);
  _mm512_storeu_si512(lists.firsts + counts.all, _mm512_maskz_compress_epi8(units, bytes));
  counts.all += static_cast<std::size_t>(_mm_popcnt_u64(units));
  const std::uint64_t wide = units & _mm512_movepi8_mask(bytes);
  const __m512i wide_firsts = _mm512_maskz_compress_epi8(wide, bytes);
  const __m512i wide_seconds = _mm512_maskz_compress_epi8(wide, next);
  _mm512_storeu_si512(
      lists.wide + counts.wide,
      _mm512_permutex2var_epi8(wide_firsts, _mm512_load_si512(kInterleave.bytes[0]), wide_seconds));
  const auto wide_count = static_cast<std::size_t>(_mm_popcnt_u64(wide));
  if (wide_count > 32) {
    _mm512_storeu_si512(lists.wide + counts.wide + 32,
                        _mm512_permutex2var_epi8(
                            wide_firsts, _mm512_load_si512(kInterleave.bytes[1]), wide_seconds));
  }
  counts.wide += wide_count;
}

// Appends the units of the block at p to the lists (all when list_all, else
// firsts and wide) and returns its pair starts. Always inlined into the loop of
// blocks: as a call, which GCC makes of it otherwise, it costs every block.
template <typename CodePage>
[[gnu::always_inline]] inline std::uint64_t AppendUnits(const unsigned char* p, std::uint64_t carry,
                                                        bool list_all, Lists& lists,
                                                        Counts& counts) {
  PrefetchAhead(p);
  const __m512i bytes = Load64(p);
  const __m512i next = NextBytes(bytes, p[kBlock]);
  const std::uint64_t starts = BlockPairStarts<CodePage>(bytes, next, carry);
  if (list_all) {
    ListAll(p, bytes, next, starts, carry, lists, counts);
  } else {
    ListWide(p, bytes, next, starts, carry, lists, counts);
  }
  return starts;
}

// Whether the code page's units can be marks (gb18030_pairs_rules.h): GB18030's.
template <typename CodePage>
constexpr bool kHasMarks = std::is_same_v<CodePage, CodePageGb18030>;

// GB18030's marks and U+FFFD among 32 units.
inline __mmask32 MarksOf(__m512i units) {
  const __m512i high = _mm512_set1_epi16(static_cast<short>(0xF800));
  const __m512i surrogate = _mm512_set1_epi16(static_cast<short>(0xD800));
  const __m512i replacement = _mm512_set1_epi16(static_cast<short>(kReplacementCharacter));
  return _mm512_cmpeq_epi16_mask(_mm512_and_si512(units, high), surrogate) |
         _mm512_cmpeq_epi16_mask(units, replacement);
}

// The first lanes of 32, left of them (all 32 when left is 32 or more).
inline __mmask32 FirstLanes(std::size_t left) {
  return left >= 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(left));
}

// Whether nearly all the units listed are wide: looked up in place, they cost
// less than runs that widen and expand.
inline bool NearlyAllWide(Counts counts) { return counts.wide * 8 >= counts.all * 7; }

// The count units at out, each looked up from indices, and for GB18030 the
// first mark among them (count for none), looked for once they are written.
template <typename CodePage>
inline std::size_t LookUpInPlace(const std::uint16_t* indices, std::size_t count, char16_t* out) {
#pragma GCC unroll 8
  for (std::size_t j = 0; j < count; ++j) out[j] = CodePage::kFirstUnits[indices[j]];
  if constexpr (kHasMarks<CodePage>) {
    for (std::size_t j = 0; j < count; j += 32) {
      const __mmask32 marks = MarksOf(_mm512_maskz_loadu_epi16(FirstLanes(count - j), out + j));
      if (marks != 0) return j + static_cast<std::size_t>(_tzcnt_u32(marks));
    }
  }
  return count;
}

// Writes the 32 units (or the left ones) at out, and for GB18030 keeps the first
// mark among them in first_mark unless an earlier one is there.
template <typename CodePage>
inline void PutRun(__m512i units, std::size_t j, std::size_t count, char16_t* out,
                   std::size_t& first_mark) {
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
    _mm512_mask_storeu_epi16(out + j, FirstLanes(left), units);
  }
}

// Looks the wide units up, then writes each run of 32 units: lanes(j, wide)
// gives the first bytes of units j to j + 31, widened, and sets wide to the
// lanes of the wide ones, into which the looked-up units are expanded. Returns
// the first mark (for GB18030; the number of units otherwise).
template <typename CodePage, typename Lanes>
inline std::size_t ExpandWide(Lists& lists, Counts counts, char16_t* out, Lanes lanes) {
#pragma GCC unroll 4
  for (std::size_t j = 0; j < counts.wide; ++j) {
    lists.wide_units[j] = CodePage::kFirstUnits[lists.wide[j]];
  }
  std::size_t first_mark = counts.all;
  std::size_t wide_at = 0;
  for (std::size_t j = 0; j < counts.all; j += 32) {
    __mmask32 wide;
    const __m512i firsts = lanes(j, wide);
    const __m512i units =
        _mm512_mask_expand_epi16(firsts, wide, _mm512_loadu_si512(lists.wide_units + wide_at));
    wide_at += static_cast<std::size_t>(_mm_popcnt_u32(wide));
    PutRun<CodePage>(units, j, counts.all, out, first_mark);
  }
  return first_mark;
}

// Writes the units of the list of all to out, and returns the first mark (for
// GB18030; the number of units otherwise). When nearly all units need the
// table, every unit is looked up in place; otherwise the wide ones are listed
// from the list of all, and expanded between the others' first bytes.
template <typename CodePage>
inline std::size_t WriteAll(Lists& lists, Counts counts, char16_t* out) {
  const std::size_t count = counts.all;
  if (NearlyAllWide(counts)) return LookUpInPlace<CodePage>(lists.all, count, out);
  std::size_t listed = 0;
  for (std::size_t j = 0; j < count; j += 32) {
    const __m512i indices = _mm512_loadu_si512(lists.all + j);
    const __mmask32 wide =
        _mm512_movepi16_mask(_mm512_slli_epi16(indices, 8)) & FirstLanes(count - j);
    _mm512_storeu_si512(lists.wide + listed, _mm512_maskz_compress_epi16(wide, indices));
    listed += static_cast<std::size_t>(_mm_popcnt_u32(wide));
  }
  // The runs read whole vectors: zeros follow the entries.
  _mm512_storeu_si512(lists.all + count, _mm512_setzero_si512());
  const __m512i low_bytes = _mm512_set1_epi16(0x00FF);
  return ExpandWide<CodePage>(lists, counts, out, [&](std::size_t j, __mmask32& wide) {
    const __m512i indices = _mm512_loadu_si512(lists.all + j);
    wide = _mm512_movepi16_mask(_mm512_slli_epi16(indices, 8));
    return _mm512_and_si512(indices, low_bytes);
  });
}

// Writes the units of the lists of firsts and of wide units to out, and
// returns the first mark (for GB18030; the number of units otherwise).
template <typename CodePage>
inline std::size_t WriteWide(Lists& lists, Counts counts, char16_t* out) {
  if (counts.wide == counts.all) return LookUpInPlace<CodePage>(lists.wide, counts.all, out);
  // The runs read whole vectors: zeros follow the entries.
  _mm512_storeu_si512(lists.firsts + counts.all, _mm512_setzero_si512());
  return ExpandWide<CodePage>(lists, counts, out, [&](std::size_t j, __mmask32& wide) {
    const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lists.firsts + j));
    wide = _mm256_movepi8_mask(firsts);
    return _mm512_cvtepu8_epi16(firsts);
  });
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
  // widening takes it), or the text or capacity runs short. After blocks nearly
  // all of whose units were pairs, the next are taken to be like them: they are
  // listed whole. Returns the first of their units that is a mark (GB18030),
  // or their number.
  static std::size_t Decode(const Buffers& b, Position& at) {
    Lists lists;
    Counts counts;
    const bool list_all = at.nearly_all_pairs;
    const std::size_t room = b.capacity - at.k;
    std::size_t i = at.i;
    std::uint64_t carry = at.carry;
    int blocks = 0;
    do {
      carry = AppendUnits<CodePage>(b.in + i, carry, list_all, lists, counts) >> 63;
      i += kBlock;
    } while (++blocks < kBatchBlocks && b.length - i > kBlock && room - counts.all >= kRoom &&
             !AllAscii(b.in + i));
    at.i = i;
    at.carry = carry;
    at.nearly_all_pairs = NearlyAllWide(counts);
    char16_t* const out = b.out + at.k;
    at.k += counts.all;
    return list_all ? WriteAll<CodePage>(lists, counts, out)
                    : WriteWide<CodePage>(lists, counts, out);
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

QUILLMERE_UNDEFINED_REGISTERS_END
QUILLMERE_TARGET_END

#endif  // QUILLMERE_KERNELS_AVX512
