// The SSSE3 fill kernel. It packs the table indices of the units of up to eight
// blocks with byte shuffles into one list and then runs one loop over the list,
// so that the loop's end, the one branch that depends on the text, is
// mispredicted once per 512 bytes instead of once per block. A block of pairs
// only needs no shuffles: its bytes are the indices.

#include "code_pages/double_byte_kernels.h"

#if QUILLMERE_KERNELS_X86

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "code_pages/double_byte_table.h"
#include "code_pages/kernel_target.h"

QUILLMERE_TARGET_BEGIN("ssse3")

#include "code_pages/double_byte_x86.h"

namespace code_pages::kernels {
namespace {

// kPack[m] is the byte shuffle that moves the 16-bit lanes picked by the bits of
// m to the front, in order.
struct PackTable {
  alignas(16) unsigned char shuffle[256][16];
};

constexpr PackTable MakePackTable() {
  PackTable table{};
  for (int mask = 0; mask < 256; ++mask) {
    int to = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if ((mask >> lane & 1) == 0) continue;
      table.shuffle[mask][2 * to] = static_cast<unsigned char>(2 * lane);
      table.shuffle[mask][2 * to + 1] = static_cast<unsigned char>(2 * lane + 1);
      ++to;
    }
    for (; to < 8; ++to) table.shuffle[mask][2 * to] = table.shuffle[mask][2 * to + 1] = 0x80;
  }
  return table;
}

constexpr PackTable kPack = MakePackTable();

// Appends the table indices of the block's unit positions to list[0...] and
// returns their number. Writes eight indices past them at most.
inline std::size_t PackIndices(const Block& block, std::uint16_t* list) {
  // Byte g of offsets: the units in bytes 0 to g of the mask, so where the
  // indices of the positions of byte g + 1 go.
  const std::uint64_t offsets = RunningBitCounts(block.units);
#pragma GCC unroll 8
  for (int group = 0; group < 8; ++group) {
    const __m128i half = (group & 1) == 0
                             ? _mm_unpacklo_epi8(block.bytes[group / 2], block.seconds[group / 2])
                             : _mm_unpackhi_epi8(block.bytes[group / 2], block.seconds[group / 2]);
    const unsigned mask = static_cast<unsigned>(block.units >> (8 * group)) & 0xFF;
    const std::size_t at = group == 0 ? 0 : (offsets >> (8 * group - 8)) & 0xFF;
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[mask]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list + at), _mm_shuffle_epi8(half, shuffle));
  }
  return static_cast<std::size_t>(offsets >> 56);
}

constexpr int kPackedBlocks = 8;

template <typename CodePage>
struct Packed : Sse2Ascii {
  static constexpr std::size_t kRoom = kBlock;  // a block gives at most 64 units

  // Up to eight blocks, fewer where ASCII begins (likely to go on: the widening
  // takes it), or the text or capacity runs short.
  static void Decode(const Buffers& b, Position& at) {
    // The indices of up to eight blocks' units, and room for the last shuffle's
    // eight lanes.
    alignas(16) std::uint16_t list[kPackedBlocks * kBlock + 8];
    std::size_t count = 0;
    int blocks = 0;
    bool ascii;
    do {
      const Block block = Analyse<CodePage>(b.in + at.i, at.carry);
      if (block.units == OnlyPairs(at.carry)) {
        // A block of pairs only: its bytes from the first unit on are the
        // units' indices, 32 16-bit words.
        const unsigned char* words = b.in + at.i + at.carry;
#pragma GCC unroll 4
        for (int part = 0; part < 4; ++part) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(list + count + 8 * part),
                           Load(words + 16 * part));
        }
        count += 32;
      } else {
        count += PackIndices(block, list + count);
      }
      at.carry = block.pair_ends;
      ascii = block.ascii;
      at.i += kBlock;
    } while (++blocks < kPackedBlocks && !ascii && b.length - at.i > kBlock &&
             b.capacity - at.k - count >= kRoom);
    char16_t* put = b.out + at.k;
#pragma GCC unroll 4
    for (std::size_t j = 0; j < count; ++j) put[j] = CodePage::kFirstUnits[list[j]];
    at.k += count;
  }
};

}  // namespace

template <typename CodePage>
DecodeProgress FillSsse3(const unsigned char* in, std::size_t length, char16_t* out,
                         std::size_t capacity) {
  return FillBlocks<CodePage, Packed<CodePage>>({in, length, out, capacity});
}

#define QUILLMERE_INSTANTIATE(CodePage)                                                     \
  template DecodeProgress FillSsse3<CodePage>(const unsigned char*, std::size_t, char16_t*, \
                                              std::size_t);
QUILLMERE_EACH_DOUBLE_BYTE_CODE_PAGE(QUILLMERE_INSTANTIATE)
#undef QUILLMERE_INSTANTIATE

}  // namespace code_pages::kernels

QUILLMERE_TARGET_END

#endif  // QUILLMERE_KERNELS_X86
