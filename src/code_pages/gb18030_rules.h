// The structure of GB18030 (gb18030.h) that is not in its generated tables: the
// bytes of its codes, where each code's entry is, and how the tables are laid
// out. Shared by the decoders and by the generator of the tables
// (tools/gen_gb18030_table), so all follow the same rules.
//
//   two-byte codes   a lead byte 81-FE, then a trail byte 40-7E or 80-FE: one entry
//                    of kTwoByteUnits each
//   four-byte codes  a lead byte, a digit 30-39, a lead byte, a digit; numbered in
//                    order from 81308130 (0) to FE39FE39 (1,587,599):
//                      0-39,419            81308130-8431A439, the BMP, by the runs of
//                                          kFourByteRuns
//                      189,000-1,237,575   90308130-E3329A35, U+10000-U+10FFFF in order
//                      any other           nothing
#pragma once

#include <cstddef>
#include <cstdint>

namespace code_pages::gb18030 {

inline constexpr unsigned kFirstLead = 0x81;
inline constexpr unsigned kLastLead = 0xFE;
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr unsigned kLastTrail = 0xFE;

// 81-FE: the first byte of a two- or four-byte code, and the third of a four-byte one.
constexpr bool IsLead(unsigned byte) { return byte >= kFirstLead && byte <= kLastLead; }

// 40-7E and 80-FE: the second byte of a two-byte code.
constexpr bool IsTrail(unsigned byte) {
  return byte >= kFirstTrail && byte <= kLastTrail && byte != 0x7F;
}

// 30-39: the second and the fourth byte of a four-byte code.
constexpr bool IsDigit(unsigned byte) { return byte >= 0x30 && byte <= 0x39; }

// kTwoByteUnits has a row for each lead byte and a column for each byte 40-FE;
// the column of 7F, which is no trail byte, holds kNoUnit.
inline constexpr std::size_t kTwoByteColumns = kLastTrail - kFirstTrail + 1;
inline constexpr std::size_t kTwoByteRows = kLastLead - kFirstLead + 1;
inline constexpr std::size_t kTwoByteEntries = kTwoByteRows * kTwoByteColumns;

// The entry of lead byte lead and trail byte trail (IsLead(lead), IsTrail(trail)).
constexpr std::size_t TwoByteEntry(unsigned lead, unsigned trail) {
  return (lead - kFirstLead) * kTwoByteColumns + (trail - kFirstTrail);
}

// An entry of kTwoByteUnits is the code's one unit, unless it is a surrogate
// (IsSpecial), which no code gives alone: kNoUnit for a code that maps to
// nothing, or kPastTheBmp + k for the code of the character kTwoBytePastTheBmp[k]
// (U+10000 or above).
inline constexpr char16_t kPastTheBmp = 0xD800;
inline constexpr char16_t kNoUnit = 0xDFFF;
inline constexpr std::size_t kMaxTwoBytePastTheBmp = kNoUnit - kPastTheBmp;
constexpr bool IsSpecial(char16_t entry) { return (entry & 0xF800) == 0xD800; }

// Generated (tools/gen_gb18030_table).
extern const char16_t kTwoByteUnits[kTwoByteEntries];
extern const char32_t kTwoBytePastTheBmp[];

// The number of the four-byte code b1 b2 b3 b4 (IsLead(b1), IsDigit(b2),
// IsLead(b3), IsDigit(b4)).
constexpr std::uint32_t FourByteIndex(unsigned b1, unsigned b2, unsigned b3, unsigned b4) {
  return (((b1 - kFirstLead) * 10 + (b2 - 0x30)) * 126 + (b3 - kFirstLead)) * 10 + (b4 - 0x30);
}

inline constexpr std::uint32_t kFourByteCodesOfTheBmp = 39420;                // 81308130-8431A439
inline constexpr std::uint32_t kFirstPastTheBmp = 189000;                     // 90308130: U+10000
inline constexpr std::uint32_t kLastPastTheBmp = kFirstPastTheBmp + 0xFFFFF;  // E3329A35

// The four-byte codes of the BMP, as runs of consecutive numbers: a run starts
// at number first and goes on to the next run's first (the last, to
// kFourByteCodesOfTheBmp); number n in it is the character n + offset, or
// nothing when offset is kNoCharacters.
struct FourByteRun {
  std::uint16_t first;
  std::uint16_t offset;
};
inline constexpr std::uint16_t kNoCharacters = 0;

// Generated (tools/gen_gb18030_table): the runs in order, the first at 0.
extern const FourByteRun kFourByteRuns[];
extern const std::size_t kFourByteRunCount;

}  // namespace code_pages::gb18030
