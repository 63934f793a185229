// The simple case folding table, generated while building (tools/gen_case_fold_table).
#pragma once

#include <cstddef>

namespace listing::case_fold {

struct Folding {
  char32_t from;
  char32_t to;
};

// Every code point above U+007F whose folded form differs, sorted by from.
extern const Folding kFoldings[];
extern const std::size_t kFoldingCount;

}  // namespace listing::case_fold
