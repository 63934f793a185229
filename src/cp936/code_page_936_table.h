// The code page 936 tables, generated at build time (tools/gen_cp936_table).
#pragma once

#include <cstddef>

namespace cp936 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;
inline constexpr std::size_t kPairTableSize = (kLastLead - kFirstLead + 1) * 256;

// kPairTable[(lead - 0x81) * 256 + trail] is the code unit of the pair lead, trail.
// Trail bytes that never form a pair (00-3F, 7F, FF) give U+003F.
extern const char16_t kPairTable[kPairTableSize];

// kFirstUnitTable[first | second << 8] is the first code unit of the two-byte text
// first, second: the pair's unit (as kPairTable gives it) when first is a lead byte
// and second is not 00, otherwise the unit of first alone (00-7F itself, 80 U+20AC,
// FF U+F8F5, a lead byte U+003F). Decoding from the start of a unit, the next unit
// is always kFirstUnitTable[byte | next byte << 8], with 00 standing in for the
// byte after the end of the text; a pair takes two bytes, any other unit one.
inline constexpr std::size_t kFirstUnitTableSize = 256 * 256;
extern const char16_t kFirstUnitTable[kFirstUnitTableSize];

}  // namespace cp936
