// The rules of code page 950 (Big5 as Windows has it) that are not in its
// double-byte table.
#pragma once

#include "code_pages/double_byte_rules.h"

namespace code_pages {

struct CodePage950 {
  static constexpr unsigned kNumber = 950;
  static constexpr const char* kIcuConverter = "windows-950-2000";
  static constexpr LeadRange kLeads{0x81, 0xFE};
  static constexpr LeadRange kMoreLeads = kNoLeads;
  static constexpr char16_t kDefault = 0x003F;

  // 40-7E and A1-FE.
  static constexpr bool IsTrail(unsigned byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
  }
  // 00-7F itself, 80 U+0080, FF U+F8F8.
  static constexpr char16_t SingleByte(unsigned byte) {
    if (byte <= 0x80) return static_cast<char16_t>(byte);
    if (byte == 0xFF) return 0xF8F8;
    return kDefault;
  }
  static const char16_t kFirstUnits[kFirstUnitTableSize + 1];
};

}  // namespace code_pages
