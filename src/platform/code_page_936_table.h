// The code page 936 double-byte table, generated at build time (tools/gen_cp936_table).
#pragma once

#include <cstddef>

namespace platform::cp936 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;
inline constexpr std::size_t kPairTableSize = (kLastLead - kFirstLead + 1) * 256;

// kPairTable[(lead - 0x81) * 256 + trail] is the code unit of the pair lead, trail.
// Trail bytes that never form a pair (00-3F, 7F, FF) give U+003F.
extern const char16_t kPairTable[kPairTableSize];

}  // namespace platform::cp936
