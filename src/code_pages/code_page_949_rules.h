// The rules of code page 949 (Unified Hangul Code) that are not in its
// double-byte table.
#pragma once

#include "code_pages/double_byte_rules.h"

namespace code_pages {

struct CodePage949 {
  static constexpr unsigned kNumber = 949;
  static constexpr const char* kIcuConverter = "windows-949-2000";
  static constexpr LeadRange kLeads{0x81, 0xFE};
  static constexpr LeadRange kMoreLeads = kNoLeads;
  static constexpr char16_t kDefault = 0x003F;

  // 41-5A, 61-7A and 81-FE.
  static constexpr bool IsTrail(unsigned byte) {
    return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) ||
           (byte >= 0x81 && byte <= 0xFE);
  }
  // 00-7F itself, 80 U+0080, FF U+F8F7.
  static constexpr char16_t SingleByte(unsigned byte) {
    if (byte <= 0x80) return static_cast<char16_t>(byte);
    if (byte == 0xFF) return 0xF8F7;
    return kDefault;
  }
  static const char16_t kFirstUnits[kFirstUnitTableSize + 1];
};

}  // namespace code_pages
