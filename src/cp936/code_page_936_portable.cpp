// The portable kernels, for any CPU: one unit at a time, without a branch on the
// text.

#include <cstddef>

#include "cp936/code_page_936_kernels.h"
#include "cp936/code_page_936_rules.h"
#include "cp936/code_page_936_table.h"

namespace cp936::kernels {

// Each step reads the unit's byte and the next one (00 past the end) as one index
// into kFirstUnitTable and advances by one byte, or two for a pair: no branch on
// the text.
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity) {
  std::size_t i = 0;
  std::size_t k = 0;
  while (i + 1 < length && k < capacity) {
    const unsigned first = in[i];
    const unsigned second = in[i + 1];
    out[k++] = kFirstUnitTable[first | second << 8];
    i += 1 + (IsLead(first) & (second != 0));
  }
  if (i + 1 == length && k < capacity) {
    out[k++] = kFirstUnitTable[in[i]];
    ++i;
  }
  return {i, k};
}

std::size_t CountPortable(const unsigned char* in, std::size_t length) {
  std::size_t i = 0;
  std::size_t units = 0;
  while (i + 1 < length) {
    i += 1 + (IsLead(in[i]) & (in[i + 1] != 0));
    ++units;
  }
  return units + (length - i);
}

}  // namespace cp936::kernels
