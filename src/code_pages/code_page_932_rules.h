// The rules of code page 932 (Shift_JIS as Windows has it) that are not in its
// double-byte table. Its default unit is U+30FB (KATAKANA MIDDLE DOT), which is
// also the character of the pair 81 45.
#pragma once

#include "code_pages/double_byte_rules.h"

namespace code_pages {

struct CodePage932 {
  static constexpr unsigned kNumber = 932;
  static constexpr const char* kIcuConverter = "ibm-943_P15A-2003";
  static constexpr LeadRange kLeads{0x81, 0x9F};
  static constexpr LeadRange kMoreLeads{0xE0, 0xFC};
  static constexpr char16_t kDefault = 0x30FB;
  // The one pair whose character is the default unit.
  static constexpr unsigned kPairOfTheDefault = 0x8145;

  // 40-7E and 80-FC.
  static constexpr bool IsTrail(unsigned byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
  }
  // 00-7F itself (ICU's converter swaps 1A, 1C and 7F; Windows does not), 80
  // U+0080, A0 U+F8F0, A1-DF the halfwidth katakana U+FF61-U+FF9F, FD-FF
  // U+F8F1-U+F8F3.
  static constexpr char16_t SingleByte(unsigned byte) {
    if (byte <= 0x80) return static_cast<char16_t>(byte);
    if (byte == 0xA0) return 0xF8F0;
    if (byte >= 0xA1 && byte <= 0xDF) return static_cast<char16_t>(0xFF61 + (byte - 0xA1));
    if (byte >= 0xFD) return static_cast<char16_t>(0xF8F1 + (byte - 0xFD));
    return kDefault;
  }
  static const char16_t kFirstUnits[kFirstUnitTableSize + 1];
};

}  // namespace code_pages
