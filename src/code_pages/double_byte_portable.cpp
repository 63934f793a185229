// The portable kernels, for any CPU: one unit at a time, without a branch on the
// text.

#include <cstddef>

#include "code_pages/double_byte_kernels.h"
#include "code_pages/double_byte_table.h"

namespace code_pages::kernels {

// Each step reads the unit's byte and the next one (00 past the end) as one index
// into kFirstUnits and advances by one byte, or two for a pair: no branch on
// the text.
template <typename CodePage>
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity) {
  std::size_t i = 0;
  std::size_t k = 0;
  while (i + 1 < length && k < capacity) {
    const unsigned first = in[i];
    const unsigned second = in[i + 1];
    out[k++] = CodePage::kFirstUnits[first | second << 8];
    i += 1 + (IsLead<CodePage>(first) & (second != 0));
  }
  if (i + 1 == length && k < capacity) {
    out[k++] = CodePage::kFirstUnits[in[i]];
    ++i;
  }
  return {i, k};
}

template <typename CodePage>
std::size_t CountPortable(const unsigned char* in, std::size_t length) {
  std::size_t i = 0;
  std::size_t units = 0;
  while (i + 1 < length) {
    i += 1 + (IsLead<CodePage>(in[i]) & (in[i + 1] != 0));
    ++units;
  }
  return units + (length - i);
}

#define QUILLMERE_INSTANTIATE(CodePage)                                                        \
  template DecodeProgress FillPortable<CodePage>(const unsigned char*, std::size_t, char16_t*, \
                                                 std::size_t);                                 \
  template std::size_t CountPortable<CodePage>(const unsigned char*, std::size_t);
QUILLMERE_EACH_DOUBLE_BYTE_CODE_PAGE(QUILLMERE_INSTANTIATE)
#undef QUILLMERE_INSTANTIATE

}  // namespace code_pages::kernels
