// The rules of code page 936 (GBK) that are not in its double-byte table: which
// bytes lead a pair, which bytes can follow one, and the units of bytes that
// stand alone. Shared by the decoder and by the generator of its tables
// (tools/gen_double_byte_table), so both follow the same rules.
#pragma once

#include "code_pages/double_byte_rules.h"

namespace cp936 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;

// What a lead byte without its trail byte gives, and a lead byte with a trail
// byte that never forms a pair.
inline constexpr char16_t kReplacement = 0x003F;

// 81-FE: with a next byte other than 00, the two bytes make one unit.
constexpr bool IsLead(unsigned byte) { return byte >= kFirstLead && byte <= kLastLead; }

// 40-7E and 80-FE: the trail bytes of the pairs in the double-byte table. Any
// other byte but 00 after a lead byte is taken with it as kReplacement.
constexpr bool IsTrail(unsigned byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}

// The unit of a byte that is not part of a pair: 00-7F itself, 80 U+20AC, FF
// U+F8F5, and a lead byte kReplacement.
constexpr char16_t SingleByte(unsigned byte) {
  if (byte < 0x80) return static_cast<char16_t>(byte);
  if (byte == 0x80) return 0x20AC;
  if (byte == 0xFF) return 0xF8F5;
  return kReplacement;
}

}  // namespace cp936

namespace code_pages {

struct CodePage936 {
  static constexpr unsigned kNumber = 936;
  static constexpr const char* kIcuConverter = "windows-936-2000";
  static constexpr LeadRange kLeads{cp936::kFirstLead, cp936::kLastLead};
  static constexpr LeadRange kMoreLeads = kNoLeads;
  static constexpr char16_t kDefault = cp936::kReplacement;
  static constexpr bool IsTrail(unsigned byte) { return cp936::IsTrail(byte); }
  static constexpr char16_t SingleByte(unsigned byte) { return cp936::SingleByte(byte); }
  static const char16_t kFirstUnits[kFirstUnitTableSize + 1];
};

}  // namespace code_pages
