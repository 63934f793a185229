// The detector's text model made from the counts of each language's text: a
// cost for every character in each language, from its count, or for one never
// seen, from its class in the language's code page; and a cost for each pair
// kept (detection/model_tables.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "detection/model_tables.h"

namespace text_model {

struct PairCount {
  char16_t first, second;
  std::uint64_t count;
};

struct LanguageText {
  std::map<char16_t, std::uint64_t> chars;  // characters beyond ASCII, by code
  std::uint64_t char_total = 0;
  std::vector<PairCount> pairs;  // the most frequent pairs
};

using Costs = std::array<std::uint8_t, detection::kLanguages>;

struct Tables {
  std::vector<Costs> chars;                            // by code, 0x10000
  std::vector<std::pair<std::uint32_t, Costs>> pairs;  // first << 16 | second, ordered
};

// languages in detection::Language's order.
Tables MakeTables(const std::vector<LanguageText>& languages);

}  // namespace text_model
