/*
 * Folds ASCII by arithmetic and every other code point by a binary search of the sorted table. The
 * string overload decodes a name and passes each code point through the first one.
 */
#include "listing/case_fold.h"

#include <algorithm>

#include "listing/case_fold_table.h"
#include "listing/utf8.h"

namespace listing {

char32_t FoldCase(char32_t code) {
  if (code < 0x80) return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
  const auto* end = case_fold::kFoldings + case_fold::kFoldingCount;
  const auto* it = std::lower_bound(
      case_fold::kFoldings, end, code,
      [](const case_fold::Folding& folding, char32_t c) { return folding.from < c; });
  return it != end && it->from == code ? it->to : code;
}

std::u32string FoldCase(std::string_view name) {
  std::u32string folded;
  folded.reserve(name.size());
  std::size_t at = 0;
  while (at < name.size()) {
    const auto [code, length] = DecodeUtf8(name, at);
    if (length == 0) {
      // An invalid byte FF becomes U+DCFF, unfolded; advancing by one byte lets decoding resume at
      // the next.
      folded.push_back(0xDC00 + static_cast<unsigned char>(name[at]));
      at += 1;
    } else {
      folded.push_back(FoldCase(code));
      at += length;
    }
  }
  return folded;
}

}  // namespace listing
