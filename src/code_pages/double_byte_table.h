// The double-byte tables, generated at build time (tools/gen_double_byte_table)
// into each code page's kFirstUnits:
//
// kFirstUnits[first | second << 8] is the first code unit of the two-byte text
// first, second: the pair's unit when first is a lead byte and second is not 00,
// otherwise the unit of first alone (SingleByte, or kDefault for a lead byte).
// Decoding from the start of a unit, the next unit is always
// kFirstUnits[byte | next byte << 8], with 00 standing in for the byte after the
// end of the text; a pair takes two bytes, any other unit one. One more unit,
// 0000, follows the last entry, so that reading 32 bits at any entry (a gather of
// 32-bit elements) stays within the table.
#pragma once

#include "code_pages/code_page_932_rules.h"
#include "code_pages/code_page_936_rules.h"
#include "code_pages/code_page_949_rules.h"
#include "code_pages/code_page_950_rules.h"
#include "code_pages/gb18030_pairs_rules.h"
