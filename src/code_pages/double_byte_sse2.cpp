// The SSE2 kernels, which every x86-64 CPU runs. Fill mode writes the units of a
// block by walking the set bits of its unit mask.

#include "code_pages/double_byte_kernels.h"

#if QUILLMERE_KERNELS_X86

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "code_pages/double_byte_table.h"
#include "code_pages/double_byte_x86.h"

namespace code_pages::kernels {
namespace {

// The step type that FillBlocks drives: Sse2Ascii supplies AllAscii and WidenAscii for runs of
// ASCII, and Decode here takes exactly one other block per call.
template <typename CodePage>
struct BitWalk : Sse2Ascii {
  static constexpr std::size_t kRoom = kBlock;  // a block gives at most 64 units

  // Needs more than 64 bytes from at.i, since Analyse also reads the byte after the block, and
  // kRoom units of capacity; the loop in DecodeBlocks checks both before each call.
  static void Decode(const Buffers& b, Position& at) {
    const Block block = Analyse<CodePage>(b.in + at.i, at.carry);
    alignas(16) std::uint16_t index[kBlock];
#pragma GCC unroll 4
    for (int part = 0; part < 4; ++part) {
      // Interleaving puts each byte in the low half of a 16-bit lane and its second in the high
      // half, which is the table's first | second << 8. A lead byte 81 followed by 40 gives 4081,
      // and a plain 41 gives 0041.
      _mm_store_si128(reinterpret_cast<__m128i*>(index + 16 * part),
                      _mm_unpacklo_epi8(block.bytes[part], block.seconds[part]));
      _mm_store_si128(reinterpret_cast<__m128i*>(index + 16 * part + 8),
                      _mm_unpackhi_epi8(block.bytes[part], block.seconds[part]));
    }
    char16_t* put = b.out + at.k;
    // Clearing the lowest set bit each round visits the unit starts in text order, and the test
    // for 0 keeps __builtin_ctzll from a zero argument, for which it is undefined.
    for (std::uint64_t units = block.units; units != 0; units &= units - 1) {
      *put++ = CodePage::kFirstUnits[index[static_cast<unsigned>(__builtin_ctzll(units))]];
    }
    at.k = static_cast<std::size_t>(put - b.out);
    // A pair that starts at the last byte has had its unit written here, so the next block must
    // skip its first byte.
    at.carry = block.pair_ends;
    at.i += kBlock;
  }
};

// The pair starts of a block, for the count kernel: from its lead bytes and its
// 00 bytes alone, without the bytes after it.
template <typename CodePage>
struct Counted {
  static std::uint64_t Starts(const unsigned char* p, std::uint64_t carry) {
    const __m128i b0 = Load(p), b1 = Load(p + 16), b2 = Load(p + 32), b3 = Load(p + 48);
    // Returning 0 is right even with carry set: the trail byte belongs to a pair already counted,
    // and the next carry becomes 0.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0) {
      return 0;  // no lead byte, no pair
    }
    const __m128i zero = _mm_setzero_si128();
    const std::uint64_t leads =
        Mask(Leads<CodePage>(b0), Leads<CodePage>(b1), Leads<CodePage>(b2), Leads<CodePage>(b3));
    const std::uint64_t zeros = Mask(_mm_cmpeq_epi8(b0, zero), _mm_cmpeq_epi8(b1, zero),
                                     _mm_cmpeq_epi8(b2, zero), _mm_cmpeq_epi8(b3, zero));
    // Bit j tells whether byte j + 1 is 00. Bit 63 needs the byte after the block, which
    // CountBlocks guarantees is still text.
    const std::uint64_t next_zero = zeros >> 1 | static_cast<std::uint64_t>(p[kBlock] == 0) << 63;
    return PairStarts(leads & ~next_zero & ~carry);
  }
  static std::size_t Popcount(std::uint64_t bits) { return CountBits(bits); }
};

}  // namespace

template <typename CodePage>
DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity) {
  return FillBlocks<CodePage, BitWalk<CodePage>>({in, length, out, capacity});
}

template <typename CodePage>
std::size_t CountSse2(const unsigned char* in, std::size_t length) {
  return CountBlocks<CodePage, Counted<CodePage>>(in, length);
}

template <typename CodePage>
std::size_t LeadRunSse2(const unsigned char* in, std::size_t length) {
  std::size_t run = 0;
  for (; length - run >= 16; run += 16) {
    // Bit 15 of the mask is the byte nearest the end of the text. Shifted to the top of 32 bits,
    // E000 becomes E0000000 and countl_one gives 3 trailing lead bytes.
    const auto leads =
        static_cast<unsigned>(_mm_movemask_epi8(Leads<CodePage>(Load(in + length - run - 16))));
    if (leads != 0xFFFF) return run + static_cast<std::size_t>(std::countl_one(leads << 16));
  }
  while (run < length && IsLead<CodePage>(in[length - 1 - run])) ++run;
  return run;
}

#define QUILLMERE_INSTANTIATE(CodePage)                                                    \
  template DecodeProgress FillSse2<CodePage>(const unsigned char*, std::size_t, char16_t*, \
                                             std::size_t);                                 \
  template std::size_t CountSse2<CodePage>(const unsigned char*, std::size_t);             \
  template std::size_t LeadRunSse2<CodePage>(const unsigned char*, std::size_t);
// The templates are defined only in this source file, so each code page needs its instantiation
// here for other files to link.
QUILLMERE_EACH_DOUBLE_BYTE_CODE_PAGE(QUILLMERE_INSTANTIATE)
#undef QUILLMERE_INSTANTIATE

}  // namespace code_pages::kernels

#endif  // QUILLMERE_KERNELS_X86
