#include "detection/text_model.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace detection {
namespace {

// The costs of the pair key in each language, side by side; none when the
// model kept no such pair.
const unsigned char* PairCosts(std::uint32_t key) {
  for (std::size_t slot = PairSlot(key, kPairSlots);; slot = (slot + 1) & (kPairSlots - 1)) {
    const unsigned char* record = kPairTable + slot * kSlotSize;
    const std::uint32_t there = static_cast<std::uint32_t>(record[0]) | record[1] << 8 |
                                record[2] << 16 | static_cast<std::uint32_t>(record[3]) << 24;
    if (there == key) return record + 4;
    if (there == 0) return nullptr;
  }
}

// What a character costs in each language, side by side.
const unsigned char* CostsOf(char16_t code) { return kCharCosts + std::size_t{code} * kLanguages; }

constexpr int kLoneLetter = 5;
// A Chinese, Japanese or Korean character, or one of their symbols, in text of
// other scripts.
constexpr int kChineseInOtherScripts = 15;

// The scripts of letters that are neither ASCII nor Chinese, Japanese or Korean.
enum class Script {
  kNone,
  kLatin,
  kGreek,
  kCyrillic,
  kArmenian,
  kHebrew,
  kArabic,
  kIndic,
  kThai,
};

Script ScriptOf(char16_t code) {
  if (code < 0x80) {
    return (code | 0x20) >= 'a' && (code | 0x20) <= 'z' ? Script::kLatin : Script::kNone;
  }
  if ((code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
      (code >= 0x1E00 && code <= 0x1EFF)) {
    return Script::kLatin;
  }
  if (code >= 0x370 && code <= 0x3FF) return Script::kGreek;
  if (code >= 0x400 && code <= 0x52F) return Script::kCyrillic;
  if (code >= 0x530 && code <= 0x58F) return Script::kArmenian;
  if (code >= 0x590 && code <= 0x5FF) return Script::kHebrew;
  if (code >= 0x600 && code <= 0x6FF) return Script::kArabic;
  if (code >= 0x900 && code <= 0xDFF) return Script::kIndic;
  if (code >= 0xE00 && code <= 0xE7F) return Script::kThai;
  return Script::kNone;
}

// Combining marks: of any script, and the points and accents of Hebrew and Arabic.
bool IsMark(char16_t code) {
  return (code >= 0x300 && code <= 0x36F) || (code >= 0x591 && code <= 0x5C7) ||
         (code >= 0x610 && code <= 0x61A) || (code >= 0x64B && code <= 0x65F) || code == 0x670 ||
         (code >= 0x6D6 && code <= 0x6ED);
}

// The cost of a character the language model leaves to this one: any script's
// letters, likely after letters of the same script, marks after letters, symbols;
// what text hardly ever holds costs most.
int OtherCost(char16_t code, Script script, Script before) {
  if (code >= 0x80 && code <= 0x9F) return 40;  // C1 controls
  if (code == 0xFFFD || code >= 0xFFFE || (code >= 0xFDD0 && code <= 0xFDEF)) return 40;
  if (code >= 0xE000 && code <= 0xF8FF) return 25;  // private use
  if (IsMark(code)) {
    const bool after_its_letter =
        script == Script::kNone ? before != Script::kNone : before == script;
    return after_its_letter ? 6 : 14;
  }
  if (script != Script::kNone) {
    // The letters most texts of a script never use.
    const int rare = (code >= 0x100 && code <= 0x24F) || (code >= 0x3E2 && code <= 0x3FF) ||
                             (code >= 0x460 && code <= 0x52F)
                         ? 3
                         : 0;
    if (script == before) return 4 + rare;
    return (before == Script::kNone ? 7 : 12) + rare;
  }
  if (code >= 0x250 && code <= 0x2FF) return 14;  // IPA, modifier letters
  if (code >= 0xA0 && code <= 0xBF) return 8;
  if (code >= 0x2000 && code <= 0x2BFF) return 7;  // punctuation, arrows, symbols, box drawing
  if (code >= 0xD800 && code <= 0xDFFF) return 4;  // half of a character beyond the BMP
  return 10;
}

}  // namespace

double TextCost::Lowest() const { return *std::min_element(in.begin(), in.end()); }

double TextCost::PerCharacter() const {
  return characters == 0 ? 0 : Lowest() / static_cast<double>(characters);
}

TextCost CostOf(std::u16string_view units) {
  // In quarters of a unit.
  std::array<int, kLanguages + 1> quarters{};
  TextCost cost;
  char16_t before = 0;  // the character before, when it is beyond ASCII
  Script script_before = Script::kNone;
  std::size_t run = 0;      // letters of script_before in a row
  bool run_beyond = false;  // the first of them is beyond ASCII
  bool latin1 = false;      // and one of Latin-1's letters, a word of its own in some languages
  // A letter of a script beyond ASCII alone between other characters, as
  // bytes of another encoding read as UTF-8 give (D0 A1 CB B5: "С˵").
  const auto end_run = [&] {
    if (run == 1 && run_beyond && !(script_before == Script::kLatin && latin1)) {
      quarters[kOtherScripts] += kLoneLetter * kStep;
    }
  };
  for (const char16_t code : units) {
    // Chinese, Japanese and Korean characters and symbols are no letters of a script.
    const bool chinese = code >= 0x3000 || IsHanKanaOrHangul(code);
    const Script script = chinese ? Script::kNone : ScriptOf(code);
    if (script != script_before || script == Script::kNone) {
      end_run();
      run = 0;
      run_beyond = code >= 0x80;
      latin1 = code >= 0xC0 && code <= 0xFF;
    }
    run += script != Script::kNone;
    if (code < 0x80) {
      before = 0;
      script_before = script;
      continue;
    }
    ++cost.characters;
    const unsigned char* pair =
        before != 0 ? PairCosts(static_cast<std::uint32_t>(before) << 16 | code) : nullptr;
    const unsigned char* costs = pair != nullptr ? pair : CostsOf(code);
    const int unseen = pair == nullptr && before != 0 ? kUnseenPair : 0;
    for (std::size_t language = 0; language < kLanguages; ++language) {
      quarters[language] += costs[language] + unseen;
    }
    quarters[kOtherScripts] +=
        chinese ? kChineseInOtherScripts * kStep : OtherCost(code, script, script_before) * kStep;
    before = code;
    script_before = script;
  }
  end_run();
  for (std::size_t i = 0; i < quarters.size(); ++i) {
    cost.in[i] = static_cast<double>(quarters[i]) / kStep;
  }
  return cost;
}

}  // namespace detection
