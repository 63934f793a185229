// The code page 936 tables, generated at build time (tools/gen_cp936_table).
#pragma once

#include <cstddef>

#include "cp936/code_page_936_rules.h"

namespace cp936 {

inline constexpr std::size_t kPairTableSize = (kLastLead - kFirstLead + 1) * 256;

// kPairTable[(lead - kFirstLead) * 256 + trail] is the code unit of the pair lead,
// trail. Bytes that are not trail bytes (IsTrail) give kReplacement.
extern const char16_t kPairTable[kPairTableSize];

// kFirstUnitTable[first | second << 8] is the first code unit of the two-byte text
// first, second: the pair's unit (as kPairTable gives it) when first is a lead byte
// and second is not 00, otherwise the unit of first alone (SingleByte). Decoding from the start of
// a unit, the next unit is always kFirstUnitTable[byte | next byte << 8], with 00 standing in for
// the byte after the end of the text; a pair takes two bytes, any other unit one.
// One more unit, 0000, follows the last entry, so that reading 32 bits at any entry
// (a gather of 32-bit elements) stays within the table.
inline constexpr std::size_t kFirstUnitTableSize = 256 * 256;
extern const char16_t kFirstUnitTable[kFirstUnitTableSize + 1];

}  // namespace cp936
