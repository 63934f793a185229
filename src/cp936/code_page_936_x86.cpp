// x86 kernels. The text is taken in blocks of 64 bytes.
//
// A block of 64 bytes that are all 00-7F is widened to 64 units at once. In any
// other block, a few compares give the bit mask of the bytes that can start a
// pair (a lead byte whose next byte is not 00); which of them do start one follows
// from the run structure of that mask (see PairStarts), with no loop over the
// bytes. Count mode only counts those pair starts. Fill mode also builds, for each
// of the 64 positions, the index into kFirstUnitTable (the byte, and the next byte
// when the byte is a lead byte), keeps the indices of the positions that start a
// unit, and writes one unit for each with one table load and one store.
//
// The SSE2 kernel keeps the indices by walking the set bits of the unit mask. The
// SSSE3 kernel packs them with byte shuffles into one list for up to eight blocks
// and then runs one loop over the list, so that the loop's end, the one branch
// that depends on the text, is mispredicted once per 512 bytes instead of once
// per block.
//
// Blocks follow each other without a gap; when a block's last byte starts a pair,
// one carry bit tells the next block that its first byte is that pair's trail
// byte. The last bytes of the text, and the last units when capacity runs short,
// go through the portable kernel.

#include "cp936/code_page_936_kernels.h"

#if QUILLMERE_CP936_X86

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstdint>

#include "cp936/code_page_936_rules.h"
#include "cp936/code_page_936_table.h"

namespace cp936::kernels {
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kEvenBits = 0x5555555555555555u;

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

// 0xFF in the bytes that are lead bytes (IsLead). Turning the bytes round so that
// kFirstLead becomes 80, the least signed byte, puts the lead bytes, and only
// them, below -128 + their number.
inline __m128i Leads(__m128i bytes) {
  constexpr int kLeads = kLastLead - kFirstLead + 1;
  const __m128i turned = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(kFirstLead - 0x80)));
  return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + kLeads)), turned);
}

inline bool AllAscii(const unsigned char* p) {
  const __m128i any =
      _mm_or_si128(_mm_or_si128(Load(p), Load(p + 16)), _mm_or_si128(Load(p + 32), Load(p + 48)));
  return _mm_movemask_epi8(any) == 0;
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
inline Block Analyse(const unsigned char* p, std::uint64_t carry) {
  PrefetchAhead(p);
  Block block;
  std::uint64_t can_start = 0;
#pragma GCC unroll 4
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = Load(p + 16 * part);
    const __m128i next = Load(p + 16 * part + 1);
    const __m128i leads = Leads(bytes);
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

// Eight units at once from eight ASCII bytes, through the cache or around it.
template <Stores kStores>
inline void Store(char16_t* out, __m128i units) {
  if constexpr (kStores == Stores::kStreaming) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out), units);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
  }
}

// Widens the run of whole ASCII blocks at in[i] (the first block is ASCII and
// starts a unit) while there is text and capacity for a whole block, one byte
// past it included.
template <Stores kStores>
inline void WidenAscii(const unsigned char* in, std::size_t length, char16_t* out,
                       std::size_t capacity, std::size_t& i, std::size_t& k) {
  if constexpr (kStores == Stores::kStreaming) {
    // Streaming stores need 16-byte aligned addresses: up to seven units one by
    // one first, then whole blocks again while the text is ASCII.
    const auto address = reinterpret_cast<std::uintptr_t>(out + k);
    if ((address & 15) != 0) {
      if ((address & 1) != 0) {  // no char16_t lives there; never aligned
        WidenAscii<Stores::kCached>(in, length, out, capacity, i, k);
        return;
      }
      for (std::size_t head = (16 - (address & 15)) / 2; head > 0; --head) out[k++] = in[i++];
      if (!(length - i > kBlock && capacity - k >= kBlock && AllAscii(in + i))) return;
    }
  }
  const __m128i zero = _mm_setzero_si128();
  do {
    const unsigned char* p = in + i;
#pragma GCC unroll 4
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = Load(p + 16 * part);
      Store<kStores>(out + k + 16 * part, _mm_unpacklo_epi8(bytes, zero));
      Store<kStores>(out + k + 16 * part + 8, _mm_unpackhi_epi8(bytes, zero));
    }
    i += kBlock;
    k += kBlock;
  } while (length - i > kBlock && capacity - k >= kBlock && AllAscii(in + i));
}

// After streaming stores: make them visible before any later store.
template <Stores kStores>
inline void Fence() {
  if constexpr (kStores == Stores::kStreaming) _mm_sfence();
}

template <Stores kStores>
DecodeProgress FillSse2Impl(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity) {
  std::size_t i = 0;
  std::size_t k = 0;
  std::uint64_t carry = 0;  // 1 when the block's first byte is the trail byte of a pair
  alignas(16) std::uint16_t index[kBlock];
  // A block reads one byte past itself, and writes at most 64 units.
  while (length - i > kBlock && capacity - k >= kBlock) {
    if (carry == 0 && AllAscii(in + i)) {
      WidenAscii<kStores>(in, length, out, capacity, i, k);
      continue;
    }
    const Block block = Analyse(in + i, carry);
#pragma GCC unroll 4
    for (int part = 0; part < 4; ++part) {
      _mm_store_si128(reinterpret_cast<__m128i*>(index + 16 * part),
                      _mm_unpacklo_epi8(block.bytes[part], block.seconds[part]));
      _mm_store_si128(reinterpret_cast<__m128i*>(index + 16 * part + 8),
                      _mm_unpackhi_epi8(block.bytes[part], block.seconds[part]));
    }
    char16_t* put = out + k;
    for (std::uint64_t units = block.units; units != 0; units &= units - 1) {
      *put++ = kFirstUnitTable[index[static_cast<unsigned>(__builtin_ctzll(units))]];
    }
    k = static_cast<std::size_t>(put - out);
    carry = block.pair_ends;
    i += kBlock;
  }
  Fence<kStores>();
  i += carry;
  const DecodeProgress rest = FillPortable(in + i, length - i, out + k, capacity - k);
  return {i + rest.read, k + rest.written};
}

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
// returns their number.
__attribute__((target("ssse3"))) inline std::size_t PackIndices(const Block& block,
                                                                std::uint16_t* list) {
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

template <Stores kStores>
__attribute__((target("ssse3"))) DecodeProgress FillSsse3Impl(const unsigned char* in,
                                                              std::size_t length, char16_t* out,
                                                              std::size_t capacity) {
  std::size_t i = 0;
  std::size_t k = 0;
  std::uint64_t carry = 0;  // 1 when the block's first byte is the trail byte of a pair
  // The indices of up to eight blocks' units, and room for the loop below to read
  // three past the last and for the last shuffle's eight lanes.
  alignas(16) std::uint16_t list[kPackedBlocks * kBlock + 8];
  // A block reads one byte past itself and gives at most 64 units; the loop over
  // the list writes up to three units past the last.
  constexpr std::size_t kRoom = kBlock + 3;
  while (length - i > kBlock && capacity - k >= kRoom) {
    if (carry == 0 && AllAscii(in + i)) {
      WidenAscii<kStores>(in, length, out, capacity, i, k);
      continue;
    }
    // Up to eight blocks, fewer where ASCII begins (likely to go on: the widening
    // above takes it), or the text or capacity runs short.
    std::size_t count = 0;
    int blocks = 0;
    bool ascii;
    do {
      const Block block = Analyse(in + i, carry);
      count += PackIndices(block, list + count);
      carry = block.pair_ends;
      ascii = block.ascii;
      i += kBlock;
    } while (++blocks < kPackedBlocks && !ascii && length - i > kBlock &&
             capacity - k - count >= kRoom);
    // Four units a step. The up to three steps past the end read the zero
    // indices put there and write into room that kRoom keeps within capacity;
    // what was there before is put back, so nothing past the units changes.
    list[count] = list[count + 1] = list[count + 2] = 0;
    char16_t* put = out + k;
    const char16_t after[3] = {put[count], put[count + 1], put[count + 2]};
    for (std::size_t j = 0; j < count; j += 4) {
      put[j] = kFirstUnitTable[list[j]];
      put[j + 1] = kFirstUnitTable[list[j + 1]];
      put[j + 2] = kFirstUnitTable[list[j + 2]];
      put[j + 3] = kFirstUnitTable[list[j + 3]];
    }
    put[count] = after[0];
    put[count + 1] = after[1];
    put[count + 2] = after[2];
    k += count;
  }
  Fence<kStores>();
  i += carry;
  const DecodeProgress rest = FillPortable(in + i, length - i, out + k, capacity - k);
  return {i + rest.read, k + rest.written};
}

}  // namespace

DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity, Stores stores) {
  return stores == Stores::kStreaming ? FillSse2Impl<Stores::kStreaming>(in, length, out, capacity)
                                      : FillSse2Impl<Stores::kCached>(in, length, out, capacity);
}

DecodeProgress FillSsse3(const unsigned char* in, std::size_t length, char16_t* out,
                         std::size_t capacity, Stores stores) {
  return stores == Stores::kStreaming ? FillSsse3Impl<Stores::kStreaming>(in, length, out, capacity)
                                      : FillSsse3Impl<Stores::kCached>(in, length, out, capacity);
}

bool HaveSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

std::size_t CountSse2(const unsigned char* in, std::size_t length) {
  std::size_t i = 0;
  std::size_t pairs = 0;
  std::uint64_t carry = 0;  // 1 when the block's first byte is the trail byte of a pair
  const __m128i zero = _mm_setzero_si128();
  while (length - i > kBlock) {
    const unsigned char* p = in + i;
    PrefetchAhead(p);
    const __m128i b0 = Load(p), b1 = Load(p + 16), b2 = Load(p + 32), b3 = Load(p + 48);
    i += kBlock;
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0) {
      carry = 0;  // no lead byte, no pair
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

}  // namespace cp936::kernels

#endif  // QUILLMERE_CP936_X86
