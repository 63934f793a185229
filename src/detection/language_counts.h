// How often each character, and each pair of adjacent characters, occurs in
// text of each language the detector knows: counted while building from text
// Debian packages ship (tools/gen_text_model), the data of the text model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace detection {

enum class Language { kSimplifiedChinese, kTraditionalChinese, kJapanese, kKorean };
inline constexpr std::size_t kLanguages = 4;

struct CharCount {
  char16_t code;  // a character beyond ASCII
  std::uint32_t count;
};

struct PairCount {
  char16_t first, second;  // two characters beyond ASCII, one after the other
  std::uint32_t count;
};

struct LanguageCounts {
  std::span<const CharCount> chars;  // ordered by code
  std::span<const PairCount> pairs;  // the most frequent pairs, ordered by first, second
  std::uint64_t char_total;          // characters beyond ASCII counted
  std::uint64_t pair_total;          // pairs counted, also those not kept
};

// Indexed by Language.
extern const LanguageCounts kLanguageCounts[kLanguages];

}  // namespace detection
