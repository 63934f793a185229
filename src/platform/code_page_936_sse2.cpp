// SSE2 kernels: the text is taken 64 bytes at a time.
//
// A block of 64 bytes that are all 00-7F is widened to 64 units at once. In any
// other block, four compares give the bit mask of the bytes that can start a pair
// (a lead byte whose next byte is not 00); which of them do start one follows from
// the run structure of that mask (see PairStarts), with no loop over the bytes.
// Count mode only counts those pair starts. Fill mode also builds, for each of the
// 64 positions, the index into kFirstUnitTable (the byte, and the next byte when
// the byte is a lead byte) and then writes one unit per position that starts a
// unit, walking the set bits of a mask: one table load and one store per unit, no
// branch on the text but the loop's end.
//
// Blocks follow each other without a gap; when a block's last byte starts a pair,
// one carry bit tells the next block that its first byte is that pair's trail
// byte. The last bytes of the text, and the last units when capacity runs short,
// go through the portable kernel.

#include "platform/code_page_936_kernels.h"

#if QUILLMERE_CP936_SSE2

#include <emmintrin.h>

#include <cstdint>

#include "platform/code_page_936_table.h"

namespace platform::cp936::kernels {
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kEvenBits = 0x5555555555555555u;

// The positions of a block where a pair starts, given the positions that can start
// one (a block's first byte cannot when it is the trail byte of the pair before).
// Along a run of consecutive can-start positions, pairs start at the run's first
// position, then every second one (each pair takes the next position as its
// trail byte). Adding the runs' first bits that sit at odd positions to the mask
// clears exactly the runs that begin at odd positions (the carry runs off the end
// of each into the zero bit after it), which tells runs of either parity apart.
inline std::uint64_t PairStarts(std::uint64_t can_start) {
  const std::uint64_t run_firsts = can_start & ~(can_start << 1);
  const std::uint64_t even_runs = can_start + (run_firsts & ~kEvenBits);
  // Within runs that begin at even positions keep the even bits, within the
  // others the odd bits.
  return can_start & ~(even_runs ^ kEvenBits);
}

// The number of set bits, without the POPCNT instruction (not every x86-64 CPU
// has it).
inline unsigned CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((bits * 0x0101010101010101u) >> 56);
}

inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline std::uint64_t Mask(__m128i b0, __m128i b1, __m128i b2, __m128i b3) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b0))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b1))) << 16 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b2))) << 32 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b3))) << 48;
}

// 0xFF in the bytes that are lead bytes (81-FE). Subtracting 1 maps 81-FE onto
// 80-FD, the signed bytes below -2, and every other byte onto -2 or above.
inline __m128i Leads(__m128i bytes) {
  return _mm_cmpgt_epi8(_mm_set1_epi8(-2), _mm_sub_epi8(bytes, _mm_set1_epi8(1)));
}

inline bool AllAscii(__m128i b0, __m128i b1, __m128i b2, __m128i b3) {
  return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0;
}

inline void Widen(__m128i bytes, char16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
}

// For one 16-byte part of a block: the can-start mask bits, and the table index
// of each position into index[0..15].
inline unsigned Indices(__m128i bytes, __m128i next, std::uint16_t* index) {
  const __m128i leads = Leads(bytes);
  const __m128i second = _mm_and_si128(next, leads);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm_unpacklo_epi8(bytes, second));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 8), _mm_unpackhi_epi8(bytes, second));
  const __m128i next_zero = _mm_cmpeq_epi8(next, _mm_setzero_si128());
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(next_zero, leads)));
}

}  // namespace

DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity) {
  std::size_t i = 0;
  std::size_t k = 0;
  std::uint64_t carry = 0;  // 1 when the block's first byte is the trail byte of a pair
  alignas(16) std::uint16_t index[kBlock];
  // A block reads one byte past itself, and writes at most 64 units.
  while (length - i > kBlock && capacity - k >= kBlock) {
    const unsigned char* p = in + i;
    const __m128i b0 = Load(p), b1 = Load(p + 16), b2 = Load(p + 32), b3 = Load(p + 48);
    if (carry == 0 && AllAscii(b0, b1, b2, b3)) {
      Widen(b0, out + k);
      Widen(b1, out + k + 16);
      Widen(b2, out + k + 32);
      Widen(b3, out + k + 48);
      i += kBlock;
      k += kBlock;
      continue;
    }
    const std::uint64_t can_start =
        static_cast<std::uint64_t>(Indices(b0, Load(p + 1), index)) |
        static_cast<std::uint64_t>(Indices(b1, Load(p + 17), index + 16)) << 16 |
        static_cast<std::uint64_t>(Indices(b2, Load(p + 33), index + 32)) << 32 |
        static_cast<std::uint64_t>(Indices(b3, Load(p + 49), index + 48)) << 48;
    const std::uint64_t starts = PairStarts(can_start & ~carry);
    // Every position that is not the trail byte of a pair starts a unit.
    std::uint64_t units = ~(starts << 1 | carry);
    char16_t* put = out + k;
    while (units != 0) {
      *put++ = kFirstUnitTable[index[__builtin_ctzll(units)]];
      units &= units - 1;
    }
    k = static_cast<std::size_t>(put - out);
    carry = starts >> 63;
    i += kBlock;
  }
  i += carry;
  const DecodeProgress rest = FillPortable(in + i, length - i, out + k, capacity - k);
  return {i + rest.read, k + rest.written};
}

std::size_t CountSse2(const unsigned char* in, std::size_t length) {
  std::size_t i = 0;
  std::size_t pairs = 0;
  std::uint64_t carry = 0;  // 1 when the block's first byte is the trail byte of a pair
  const __m128i zero = _mm_setzero_si128();
  while (length - i > kBlock) {
    const unsigned char* p = in + i;
    const __m128i b0 = Load(p), b1 = Load(p + 16), b2 = Load(p + 32), b3 = Load(p + 48);
    i += kBlock;
    if (AllAscii(b0, b1, b2, b3)) {
      carry = 0;
      continue;
    }
    const std::uint64_t leads = Mask(Leads(b0), Leads(b1), Leads(b2), Leads(b3));
    const std::uint64_t zeros = Mask(_mm_cmpeq_epi8(b0, zero), _mm_cmpeq_epi8(b1, zero),
                                     _mm_cmpeq_epi8(b2, zero), _mm_cmpeq_epi8(b3, zero));
    const std::uint64_t next_zero = zeros >> 1 | static_cast<std::uint64_t>(p[kBlock] == 0) << 63;
    const std::uint64_t starts = PairStarts(leads & ~next_zero & ~carry);
    pairs += CountBits(starts);
    carry = starts >> 63;
  }
  // Up to i, every pair made one unit of two bytes and every other byte one unit.
  i += carry;
  return i - pairs + CountPortable(in + i, length - i);
}

}  // namespace platform::cp936::kernels

#endif  // QUILLMERE_CP936_SSE2
