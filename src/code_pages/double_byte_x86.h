// What the x86 kernels share. The text is taken in blocks of 64 bytes.
//
// A block of 64 bytes that are all 00-7F is widened to 64 units at once. In any
// other block, a few compares give the bit mask of the bytes that can start a
// pair (a lead byte whose next byte is not 00); which of them do start one follows
// from the run structure of that mask (see PairStarts), with no loop over the
// bytes. Count mode only counts those pair starts. Fill mode also builds, for each
// of the 64 positions, the index into the code page's kFirstUnits (the byte, and the next byte
// when the byte is a lead byte), keeps the indices of the positions that start a
// unit, and writes one unit for each with one table load.
//
// Blocks follow each other without a gap; when a block's last byte starts a pair,
// one carry bit tells the next block that its first byte is that pair's trail
// byte. The last bytes of the text, and the last units when capacity runs short,
// go through the portable kernel.
//
// Everything here has internal linkage: each kernel file includes this header
// inside its own target region (kernel_target.h; SSE2 needs none), after
// the headers below, and so gets its own copy compiled for its own instruction
// sets.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "code_pages/double_byte_kernels.h"
#include "code_pages/double_byte_table.h"

namespace code_pages::kernels {
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kEvenBits = 0x5555555555555555u;

// A block of ASCII is its own units: no code page has a lead byte below 80
// (CodePage::kLeads.first >= 0x80, checked where Leads is used).

// The positions of a block where a pair starts, given the positions that can start
// one (a block's first byte cannot when it is the trail byte of the pair before).
// Along a run of consecutive can-start positions, pairs start at the run's first
// position, then every second one (each pair takes the next position as its trail
// byte). Adding the runs' first bits that sit at odd positions to the mask clears
// exactly the runs that begin at odd positions (the carry runs off the end of each
// into the zero bit after it), which tells runs of either parity apart.
inline std::uint64_t PairStarts(std::uint64_t can_start) {
  const std::uint64_t run_firsts = can_start & ~(can_start << 1);
  const std::uint64_t even_runs = can_start + (run_firsts & ~kEvenBits);
  // Within runs that begin at even positions keep the even bits, within the
  // others the odd bits.
  return can_start & ~(even_runs ^ kEvenBits);
}

// Both the pair starts and the unit starts of a block of pairs only: every
// second position from its first unit on, the first position when carry is 0,
// the second when it is 1 (the block begins with the trail byte of a pair).
inline std::uint64_t OnlyPairs(std::uint64_t carry) { return carry != 0 ? ~kEvenBits : kEvenBits; }

// The number of set bits in each byte of bits, added up from byte 0 to each byte:
// byte j of the result counts the set bits of bytes 0 to j. Without the POPCNT
// instruction, which not every x86-64 CPU has.
inline std::uint64_t RunningBitCounts(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return bits * 0x0101010101010101u;
}

inline unsigned CountBits(std::uint64_t bits) {
  return static_cast<unsigned>(RunningBitCounts(bits) >> 56);
}

inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Asks for the text a few blocks ahead: on a text far larger than the cache, the
// count kernel would otherwise wait for memory.
inline void PrefetchAhead(const unsigned char* p) {
  constexpr std::uintptr_t kAhead = 2048;
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + kAhead),
               _MM_HINT_T0);
}

inline std::uint64_t Mask(__m128i b0, __m128i b1, __m128i b2, __m128i b3) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b0))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b1))) << 16 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b2))) << 32 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b3))) << 48;
}

// 0xFF in the bytes of range. Turning the bytes round so that range.first
// becomes 80, the least signed byte, puts the bytes of the range, and only them,
// below -128 + their number.
template <LeadRange range>
inline __m128i InRange(__m128i bytes) {
  constexpr int kCount = static_cast<int>(range.last - range.first + 1);
  const __m128i turned = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(range.first - 0x80)));
  return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + kCount)), turned);
}

// 0xFF in the bytes that are lead bytes of the code page (IsLead).
template <typename CodePage>
inline __m128i Leads(__m128i bytes) {
  static_assert(CodePage::kLeads.first >= 0x80 && CodePage::kLeads.last <= 0xFF);
  if constexpr (CodePage::kMoreLeads.Empty()) {
    return InRange<CodePage::kLeads>(bytes);
  } else {
    static_assert(CodePage::kMoreLeads.first >= 0x80);
    return _mm_or_si128(InRange<CodePage::kLeads>(bytes), InRange<CodePage::kMoreLeads>(bytes));
  }
}

// One 64-byte block of a text that is not all ASCII, from the start of the block.
struct Block {
  __m128i bytes[4];
  __m128i seconds[4];       // the next byte where the byte is a lead byte, else 00
  std::uint64_t units;      // the positions that start a unit
  std::uint64_t pair_ends;  // 1 when the block's last byte starts a pair
  bool ascii;               // all its bytes are 00-7F
};

// carry is 1 when the block's first byte is the trail byte of a pair.
template <typename CodePage>
inline Block Analyse(const unsigned char* p, std::uint64_t carry) {
  PrefetchAhead(p);
  Block block;
  std::uint64_t can_start = 0;
#pragma GCC unroll 4
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = Load(p + 16 * part);
    const __m128i next = Load(p + 16 * part + 1);
    const __m128i leads = Leads<CodePage>(bytes);
    const __m128i next_zero = _mm_cmpeq_epi8(next, _mm_setzero_si128());
    can_start |= static_cast<std::uint64_t>(
                     static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(next_zero, leads))))
                 << (16 * part);
    block.bytes[part] = bytes;
    block.seconds[part] = _mm_and_si128(next, leads);
  }
  const std::uint64_t starts = PairStarts(can_start & ~carry);
  // Every position that is not the trail byte of a pair starts a unit.
  block.units = ~(starts << 1 | carry);
  block.pair_ends = starts >> 63;
  block.ascii = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(block.bytes[0], block.bytes[1]),
                                               _mm_or_si128(block.bytes[2], block.bytes[3]))) == 0;
  return block;
}

// Where a fill kernel is: i bytes of in used, k units of out written, and carry 1
// when the byte at in[i] is the trail byte of a pair. A kernel may keep in
// nearly_all_pairs what the text it has decoded was like, as a guess at what
// follows.
struct Position {
  std::size_t i = 0;
  std::size_t k = 0;
  std::uint64_t carry = 0;
  bool nearly_all_pairs = false;
  std::size_t replaced = 0;  // U+FFFD units, where a kernel puts GB18030's marks right
};

// A fill kernel's input and output.
struct Buffers {
  const unsigned char* in;
  std::size_t length;
  char16_t* out;
  std::size_t capacity;
};

// Runs of ASCII with SSE2: a whole block is ASCII when no byte has its top bit
// set, and each byte widened is its unit.
struct Sse2Ascii {
  static bool AllAscii(const unsigned char* p) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(Load(p), Load(p + 16)), _mm_or_si128(Load(p + 32), Load(p + 48)));
    return _mm_movemask_epi8(any) == 0;
  }

  // Widens the run of whole ASCII blocks at the position (the first block is
  // ASCII and starts a unit) while there is text and capacity for a whole block,
  // one byte past it included.
  static void WidenAscii(const Buffers& b, Position& at) {
    const __m128i zero = _mm_setzero_si128();
    do {
      const unsigned char* p = b.in + at.i;
      char16_t* put = b.out + at.k;
#pragma GCC unroll 4
      for (int part = 0; part < 4; ++part) {
        const __m128i bytes = Load(p + 16 * part);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(put + 16 * part),
                         _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(put + 16 * part + 8),
                         _mm_unpackhi_epi8(bytes, zero));
      }
      at.i += kBlock;
      at.k += kBlock;
    } while (b.length - at.i > kBlock && b.capacity - at.k >= kBlock && AllAscii(b.in + at.i));
  }
};

// The loop of every x86 fill kernel: whole blocks while a block, and the byte
// after it, are text, runs of ASCII blocks widened at once (Step::AllAscii,
// Step::WidenAscii), any other block given to Step::Decode; then the carry, which
// leaves the position at the start of a unit. Step::Decode decodes one or more
// blocks from the position, the first not ASCII or starting with a trail byte,
// while at least Step::kRoom units of capacity are left (kRoom >= kBlock).
template <typename Step>
inline Position DecodeBlocks(const Buffers& b) {
  Position at;
  while (b.length - at.i > kBlock && b.capacity - at.k >= Step::kRoom) {
    if (at.carry == 0 && Step::AllAscii(b.in + at.i)) {
      Step::WidenAscii(b, at);
    } else {
      Step::Decode(b, at);
    }
  }
  at.i += at.carry;
  at.carry = 0;
  return at;
}

// The last bytes from the position, with the portable kernel, and what the
// whole fill took and wrote.
template <typename CodePage>
inline DecodeProgress FillRest(const Buffers& b, const Position& at) {
  const DecodeProgress rest =
      FillPortable<CodePage>(b.in + at.i, b.length - at.i, b.out + at.k, b.capacity - at.k);
  return {at.i + rest.read, at.k + rest.written};
}

// The whole fill.
template <typename CodePage, typename Step>
inline DecodeProgress FillBlocks(const Buffers& b) {
  return FillRest<CodePage>(b, DecodeBlocks<Step>(b));
}

// The loop of every x86 count kernel: the pair starts of each whole block while
// the byte after it is text too, counted, then the last bytes. Step::Starts(p,
// carry) gives the pair starts of the block at p (none in a block of ASCII), and
// Step::Popcount(bits) the number of bits set.
template <typename CodePage, typename Step>
inline std::size_t CountBlocks(const unsigned char* in, std::size_t length) {
  std::size_t i = 0;
  std::size_t pairs = 0;
  std::uint64_t carry = 0;  // 1 when the block's first byte is the trail byte of a pair
  while (length - i > kBlock) {
    const unsigned char* p = in + i;
    PrefetchAhead(p);
    const std::uint64_t starts = Step::Starts(p, carry);
    pairs += Step::Popcount(starts);
    carry = starts >> 63;
    i += kBlock;
  }
  // Up to i, every pair made one unit of two bytes and every other byte one unit.
  i += carry;
  return i - pairs + CountPortable<CodePage>(in + i, length - i);
}

}  // namespace
}  // namespace code_pages::kernels
