// What every double-byte code page here shares, as Windows converts with
// MultiByteToWideChar(code page, 0):
//
//   00-7F               the same code unit
//   a lead byte, then X X != 00: one code unit for both bytes, the pair's unit from the
//                       code page's table, or its default unit when the pair maps to
//                       nothing or X cannot follow a lead byte (X is taken all the same)
//   a lead byte at the end or before 00
//                       the default unit for the lead byte alone; a following 00 gives
//                       U+0000
//   any other byte      its own unit (SingleByte)
//
// Each code page's rules (code_page_NNN_rules.h) are a struct with:
//   kNumber, kIcuConverter  the code page, and the ICU converter its table is made from
//   kLeads, kMoreLeads      its lead bytes, one or two ranges (kMoreLeads may be empty)
//   kDefault                the unit of a lone lead byte and of a pair that maps to nothing
//   IsTrail(byte)           the bytes that can follow a lead byte in a mapped pair
//   SingleByte(byte)        the unit of a byte that is not part of a pair (lead bytes alone
//                           give kDefault)
//   kFirstUnits             its generated table (double_byte_table.h)
#pragma once

#include <cstddef>

namespace code_pages {

struct LeadRange {
  unsigned first;
  unsigned last;  // below first: no bytes
  constexpr bool Holds(unsigned byte) const { return byte >= first && byte <= last; }
  constexpr bool Empty() const { return last < first; }
};

inline constexpr LeadRange kNoLeads{1, 0};

// The entries of a code page's first-unit table: kFirstUnits[first | second << 8]
// is the first code unit of the two-byte text first, second (double_byte_table.h).
inline constexpr std::size_t kFirstUnitTableSize = 256 * 256;

template <typename CodePage>
constexpr bool IsLead(unsigned byte) {
  return CodePage::kLeads.Holds(byte) || CodePage::kMoreLeads.Holds(byte);
}

}  // namespace code_pages
