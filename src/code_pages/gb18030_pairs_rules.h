// GB18030 as the double-byte kernels read it (double_byte_rules.h): a lead byte
// 81-FE and the byte after it (not 00) as one unit of its table, any other byte
// alone. That is every two-byte code, and each half of a four-byte code. The
// table's units for what is not one character of the BMP are marks, in the
// surrogate range, which no two-byte code gives alone; DecodeGb18030 puts each
// right:
//
//   kFourByteHalf + n   a lead byte, then a digit 30-39: the first or the second
//                       half of a four-byte code, n = (lead - 81) * 10 + digit - 30
//   kReadAgain + byte   a lead byte, then an ASCII byte that no code has there:
//                       U+FFFD, then the byte read again as itself
//   kPastTheBmp + k     a two-byte code of the character kTwoBytePastTheBmp[k]
//
// Everything else the table gives as GB18030 does: U+FFFD for 80, FF, a lead
// byte alone (before 00 or at the end) and a two-byte code that maps to nothing
// (both bytes when the second is not ASCII). Shared by the decoder and by the
// generator of the table (tools/gen_gb18030_table).
#pragma once

#include <cstdint>

#include "code_pages/double_byte_rules.h"
#include "code_pages/gb18030_rules.h"
#include "code_pages/utf16_units.h"

namespace code_pages::gb18030 {

inline constexpr char16_t kFourByteHalf = 0xD800;  // to D800 + 1259
inline constexpr unsigned kHalves = (kLastLead - kFirstLead + 1) * 10;
inline constexpr char16_t kReadAgain = 0xDD00;       // to DD7F
inline constexpr char16_t kPairPastTheBmp = 0xDE00;  // to DEFF
inline constexpr std::size_t kMaxPairsPastTheBmp = 0x100;
static_assert(kFourByteHalf + kHalves <= kReadAgain);

constexpr bool IsMark(char16_t unit) { return IsSpecial(unit); }  // a surrogate
constexpr bool IsFourByteHalf(char16_t unit) {
  return unit >= kFourByteHalf && unit < kFourByteHalf + kHalves;
}

// The unit of the pair lead, second (IsLead(lead), second != 00), where entry is
// the kTwoByteUnits entry of the pair when second IsTrail.
constexpr char16_t PairUnit(unsigned lead, unsigned second, char16_t entry) {
  if (IsDigit(second)) {
    return static_cast<char16_t>(kFourByteHalf + (lead - kFirstLead) * 10 + (second - 0x30));
  }
  if (IsTrail(second) && entry != kNoUnit) {
    return IsSpecial(entry) ? static_cast<char16_t>(kPairPastTheBmp + (entry - kPastTheBmp))
                            : entry;
  }
  return second < 0x80 ? static_cast<char16_t>(kReadAgain + second) : kReplacementCharacter;
}

// The number of the four-byte code whose halves are the marks first and second.
constexpr std::uint32_t FourByteIndexOfHalves(char16_t first, char16_t second) {
  return static_cast<std::uint32_t>(first - kFourByteHalf) * kHalves + (second - kFourByteHalf);
}

}  // namespace code_pages::gb18030

namespace code_pages {

struct CodePageGb18030 {
  static constexpr unsigned kNumber = 54936;
  static constexpr LeadRange kLeads{gb18030::kFirstLead, gb18030::kLastLead};
  static constexpr LeadRange kMoreLeads = kNoLeads;
  static constexpr char16_t kDefault = kReplacementCharacter;
  // Every byte but 00 after a lead byte makes a unit of the table with it.
  static constexpr bool IsTrail(unsigned byte) { return byte != 0; }
  static constexpr char16_t SingleByte(unsigned byte) {
    return byte < 0x80 ? static_cast<char16_t>(byte) : kReplacementCharacter;
  }
  static const char16_t kFirstUnits[kFirstUnitTableSize + 1];
};

}  // namespace code_pages
