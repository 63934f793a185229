// The portable kernels, for any CPU: 64 bytes at a time, with no branch on the
// text but the one that walks a block's units. Which bytes of a block are the
// second byte of a pair follows from where its lead bytes are, by carries
// (SecondBytes), so that each unit is looked up independently of the last.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code_pages/double_byte_kernels.h"
#include "code_pages/double_byte_table.h"

namespace code_pages::kernels {
namespace {

constexpr std::size_t kBlock = 64;

struct BlockMasks {
  std::uint64_t leads = 0;  // bit j: in[j] is a lead byte
  std::uint64_t zeros = 0;  // bit j: in[j] is 00
  bool ascii = true;        // every byte below 80
};

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Bit 7 of each byte of word that is in range (whose bytes are all 80 or
// above), found in the low seven bits of the bytes with the high bit set:
// their sums with a constant per byte never carry into the next byte.
template <LeadRange range>
constexpr std::uint64_t InRange(std::uint64_t word) {
  if constexpr (range.Empty()) {
    return 0;
  } else {
    static_assert(range.first >= 0x80);
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t at_least = low + (0x80 - (range.first - 0x80)) * kOnes;
    const std::uint64_t above = low + (0x7F - (range.last - 0x80)) * kOnes;
    return word & at_least & ~above & kHighBits;
  }
}

// Bit 7 of each byte of word that is 00.
constexpr std::uint64_t Zeros(std::uint64_t word) {
  return ~(((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
}

// Bit 7 of each byte gathered into the low byte, byte j's as bit j.
constexpr std::uint64_t Gather(std::uint64_t high_bits) {
  return (high_bits >> 7) * 0x0102040810204080ull >> 56;
}

// in[0] | in[1] << 8, in one load.
inline unsigned PairAt(const unsigned char* in) {
  std::uint16_t pair;
  std::memcpy(&pair, in, 2);
  if constexpr (std::endian::native == std::endian::big) pair = __builtin_bswap16(pair);
  return pair;
}

// The lead bytes as one range once each byte is XORed with flip: code page
// 932's 81-9F and E0-FC are A1-DC with flip 20, so that one range test finds
// them. Flip 0 where the lead bytes are one range already.
struct FlippedLeads {
  unsigned flip;
  LeadRange range;
};

template <typename CodePage>
constexpr FlippedLeads FlipLeads() {
  for (unsigned flip = 0; flip < 0x80; ++flip) {
    unsigned first = 0x100, last = 0, count = 0;
    for (unsigned byte = 0; byte < 0x100; ++byte) {
      if (!IsLead<CodePage>(byte)) continue;
      first = std::min(first, byte ^ flip);
      last = std::max(last, byte ^ flip);
      ++count;
    }
    if (last - first + 1 == count && first >= 0x80) return {flip, {first, last}};
  }
  throw "no flip makes the lead bytes one range";
}

template <typename CodePage>
BlockMasks MasksOf(const unsigned char* in) {
  constexpr FlippedLeads kLeads = FlipLeads<CodePage>();
  BlockMasks masks;
  std::uint64_t words[kBlock / 8];
  std::memcpy(words, in, kBlock);
  std::uint64_t high = 0;
  for (const std::uint64_t word : words) high |= word;
  masks.ascii = (high & kHighBits) == 0;
  if (masks.ascii) {
    // No lead byte: only a first byte taken by a lead before the block could
    // be a second byte, and not when it is 00.
    masks.zeros = in[0] == 0 ? 1 : 0;
    return masks;
  }
  // Text seldom holds 00: its bytes are gathered only where a word may have one
  // (a byte below 01 after subtracting 01 from each: at worst too many words).
  std::uint64_t may_have_zeros = 0;
  for (std::size_t w = 0; w < kBlock / 8; ++w) {
    std::uint64_t word = words[w];
    // Byte j of the block is byte j of the word from its low end.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    masks.leads |= Gather(InRange<kLeads.range>(word ^ kLeads.flip * kOnes)) << (8 * w);
    may_have_zeros |= (word - kOnes) & ~word & kHighBits;
  }
  if (may_have_zeros != 0) {
    for (std::size_t w = 0; w < kBlock / 8; ++w) {
      std::uint64_t word = words[w];
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      masks.zeros |= Gather(Zeros(word)) << (8 * w);
    }
  }
  return masks;
}

// The bytes of a block that are the second byte of a pair: those that follow
// an odd number of lead bytes in a row (a lead byte taken as a second byte
// leads nothing), but for 00, which no lead byte takes. carry: in, the block's
// first byte is taken by a lead byte before the block; out, the next block's
// is. The odd runs are found as simdjson finds escaped characters.
inline std::uint64_t SecondBytes(std::uint64_t leads, std::uint64_t zeros, std::uint64_t& carry) {
  constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;
  const std::uint64_t leading = leads & ~carry;
  const std::uint64_t codes = (((leading << 1) | kOddBits) - leading) ^ kOddBits;
  const std::uint64_t taken = codes ^ (leads | carry);
  carry = (codes & leads) >> 63;
  return taken & ~zeros;
}

}  // namespace

// Each unit is kFirstUnits[first | second << 8], second being the next byte
// whether or not the first leads (the table gives a single byte's unit for any
// second byte). The tail, and a block whose units might not fit, go one unit at
// a time.
template <typename CodePage>
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity) {
  std::size_t i = 0;
  std::size_t k = 0;
  std::uint64_t carry = 0;
  while (i + kBlock < length && k + kBlock <= capacity) {
    const BlockMasks masks = MasksOf<CodePage>(in + i);
    if (masks.ascii && carry == 0) {
      for (std::size_t j = 0; j < kBlock; ++j) out[k + j] = in[i + j];
      k += kBlock;
      i += kBlock;
      continue;
    }
    for (std::uint64_t starts = ~SecondBytes(masks.leads, masks.zeros, carry); starts != 0;
         starts &= starts - 1) {
      const unsigned j = static_cast<unsigned>(std::countr_zero(starts));
      out[k++] = CodePage::kFirstUnits[PairAt(in + i + j)];
    }
    i += kBlock;
  }
  // The second byte of a pair whose unit is written (00 is taken by none).
  if (carry != 0 && in[i] != 0) ++i;
  while (i + 1 < length && k < capacity) {
    const unsigned first = in[i];
    const unsigned second = in[i + 1];
    out[k++] = CodePage::kFirstUnits[first | second << 8];
    i += 1 + (IsLead<CodePage>(first) & (second != 0));
  }
  if (i + 1 == length && k < capacity) {
    out[k++] = CodePage::kFirstUnits[in[i]];
    ++i;
  }
  return {i, k};
}

template <typename CodePage>
std::size_t CountPortable(const unsigned char* in, std::size_t length) {
  std::size_t i = 0;
  std::size_t units = 0;
  std::uint64_t carry = 0;
  for (; i + kBlock < length; i += kBlock) {
    const BlockMasks masks = MasksOf<CodePage>(in + i);
    units += kBlock -
             static_cast<std::size_t>(std::popcount(SecondBytes(masks.leads, masks.zeros, carry)));
  }
  if (carry != 0 && in[i] != 0) ++i;
  while (i + 1 < length) {
    i += 1 + (IsLead<CodePage>(in[i]) & (in[i + 1] != 0));
    ++units;
  }
  return units + (length - i);
}

#define QUILLMERE_INSTANTIATE(CodePage)                                                        \
  template DecodeProgress FillPortable<CodePage>(const unsigned char*, std::size_t, char16_t*, \
                                                 std::size_t);                                 \
  template std::size_t CountPortable<CodePage>(const unsigned char*, std::size_t);
QUILLMERE_EACH_DOUBLE_BYTE_CODE_PAGE(QUILLMERE_INSTANTIATE)
#undef QUILLMERE_INSTANTIATE

}  // namespace code_pages::kernels
