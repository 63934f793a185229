// The tables of the detector's text model, made while building from text
// Debian packages ship (tools/gen_text_model): what each character, and each
// pair of characters that follow one another, costs in each language the
// model knows (minus the natural logarithm of its likelihood, in quarters).
#pragma once

#include <cstddef>
#include <cstdint>

namespace detection {

enum class Language { kSimplifiedChinese, kTraditionalChinese, kJapanese, kKorean };
inline constexpr std::size_t kLanguages = 4;

// Costs are kept in quarters of a unit, at most 63.5 (254).
inline constexpr int kStep = 4;
// A letter or symbol a language's code page does not hold, in its text.
inline constexpr int kOtherScriptInChinese = 15;
// What a pair the counts did not keep adds to its second character's cost, in
// quarters: -ln(1 - 0.3), where 0.3 is how much a pair's count weighs against
// its second character's own.
inline constexpr int kUnseenPair = 1;

// For each BMP code, kLanguages bytes: its cost in each language (Language's
// order). Every code has one; a code no language models costs
// kOtherScriptInChinese in each.
extern const unsigned char kCharCosts[0x10000 * kLanguages + 1];

// The pairs the counts kept, in a table of open addressing of kPairSlots
// slots (a power of two, at least twice as many as the pairs), kSlotSize bytes
// each: the key (first << 16 | second, 4 bytes, little-endian; 0 in an empty
// slot), then the second character's cost after the first in each language
// (what it costs alone plus kUnseenPair in a language that did not keep the
// pair). A key is in PairSlot(key) or, taken, in the first free slot after.
inline constexpr std::size_t kSlotSize = 4 + kLanguages;
extern const std::size_t kPairSlots;
extern const unsigned char kPairTable[];

constexpr std::size_t PairSlot(std::uint32_t key, std::size_t slots) {
  return (key * 2654435761u >> 7) & (slots - 1);
}

// The Chinese, Japanese and Korean characters: kana, ideographs, compatibility
// ideographs, hangul syllables and letters.
constexpr bool IsHanKanaOrHangul(char16_t code) {
  return (code >= 0x3040 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x9FFF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0x3130 && code <= 0x318F);
}

}  // namespace detection
