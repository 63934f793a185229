#include "detection/text_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "code_pages/text_decoder.h"

namespace detection {
namespace {

using code_pages::Encoding;

// The classes of what a language's code page holds: its common characters
// (GB2312's first level, Big5's frequent ones, JIS X 0208's first level, KS X
// 1001's hangul), its less common ones, its symbols, and the rest it maps. A
// character the counts never saw has its class's share of the likelihood.
enum Class : std::uint8_t { kCommon, kLessCommon, kSymbols, kOther, kClasses, kNone = kClasses };

// Each class's share of the likelihood, for all the characters of it never seen.
constexpr double kClassShare[kClasses] = {0.03, 0.004, 0.01, 0.0005};
// Of Chinese, Japanese and Korean characters the code page does not hold.
constexpr double kOutsideShare = 1e-8;
constexpr double kSeenShare = 1 - 0.03 - 0.004 - 0.01 - 0.0005;
// How much a pair's count weighs against its second character's own.
constexpr double kPairWeight = 0.3;

// Byte ranges: rows of lead bytes with their trail bytes.
struct Rows {
  unsigned first_lead, last_lead;
  Class kind;
  unsigned first_code = 0, last_code = 0xFFFF;  // lead << 8 | trail bounds within the rows
};

struct LanguageRows {
  Encoding encoding;
  unsigned first_trail;  // 0x40 or 0xA1
  std::vector<Rows> rows;
};

const LanguageRows& RowsOf(Language language) {
  static const LanguageRows kRows[kLanguages] = {
      {Encoding::kCp936,
       0x40,
       {{0xB0, 0xD7, kCommon, 0xB0A1},
        {0xD8, 0xF7, kLessCommon, 0xD8A1},
        {0xA1, 0xA9, kSymbols, 0xA1A1},
        {0x81, 0xFE, kOther}}},
      {Encoding::kCp950,
       0x40,
       {{0xA4, 0xC6, kCommon, 0xA440, 0xC67E},
        {0xC9, 0xF9, kLessCommon, 0xC940, 0xF9D5},
        {0xA1, 0xA3, kSymbols},
        {0x81, 0xFE, kOther}}},
      {Encoding::kCp932,
       0x40,
       {{0x88, 0x98, kCommon, 0x889F, 0x9872},
        {0x98, 0xEA, kLessCommon, 0x989F, 0xEAA4},
        {0x81, 0x84, kSymbols},
        {0x81, 0xFC, kOther}}},
      {Encoding::kCp949,
       0x41,
       {{0xB0, 0xC8, kCommon, 0xB0A1},
        {0xCA, 0xFD, kLessCommon, 0xCAA1},
        {0xA1, 0xAC, kSymbols, 0xA1A1},
        {0x81, 0xFE, kOther}}},
  };
  return kRows[static_cast<std::size_t>(language)];
}

bool IsHanKanaOrHangul(char16_t code) {
  return (code >= 0x3040 && code <= 0x30FF) || (code >= 0x3400 && code <= 0x9FFF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0x3130 && code <= 0x318F);
}

// Costs are kept in quarters of a unit, at most 63.75.
constexpr double kStep = 4;
constexpr std::uint8_t kUnmodelled = 0xFF;

std::uint8_t Quantized(double cost) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(cost * kStep), 0L, 254L));
}

// A pair's cost, looked up by open addressing.
struct PairSlot {
  std::uint32_t key = 0;  // first << 16 | second, 0 when empty
  float cost = 0;
};

struct LanguageModel {
  std::vector<std::uint8_t> cost = std::vector<std::uint8_t>(0x10000, kUnmodelled);
  std::vector<PairSlot> pairs;
  float unseen_pair = 0;  // what an unseen pair adds to its second character's cost

  static std::size_t Slot(std::uint32_t key, std::size_t mask) {
    return (key * 2654435761u >> 7) & mask;
  }
  const PairSlot* FindPair(std::uint32_t key) const {
    const std::size_t mask = pairs.size() - 1;
    for (std::size_t slot = Slot(key, mask);; slot = (slot + 1) & mask) {
      if (pairs[slot].key == key) return &pairs[slot];
      if (pairs[slot].key == 0) return nullptr;
    }
  }
};

// The class of each character the language's code page maps.
std::vector<Class> ClassesOf(Language language) {
  std::vector<Class> classes(0x10000, kNone);
  const LanguageRows& rows = RowsOf(language);
  for (const Rows& range : rows.rows) {
    for (unsigned lead = range.first_lead; lead <= range.last_lead; ++lead) {
      std::string bytes;
      std::vector<unsigned> codes;
      for (unsigned trail = rows.first_trail; trail <= 0xFE; ++trail) {
        const unsigned code = lead << 8 | trail;
        if (trail == 0x7F || code < range.first_code || code > range.last_code) continue;
        bytes += static_cast<char>(lead);
        bytes += static_cast<char>(trail);
        codes.push_back(code);
      }
      for (std::size_t i = 0; i < codes.size(); ++i) {
        char16_t unit[4];
        const code_pages::Decoded decoded = code_pages::DecodeText(
            rows.encoding, std::string_view(bytes).substr(2 * i, 2), true, unit);
        if (decoded.replaced != 0 || decoded.written != 1 || unit[0] < 0x80 ||
            (unit[0] >= 0xE000 && unit[0] <= 0xF8FF)) {
          continue;
        }
        if (classes[unit[0]] == kNone) classes[unit[0]] = range.kind;
      }
    }
  }
  if (language == Language::kJapanese) {  // the halfwidth katakana, single bytes
    for (char16_t code = 0xFF61; code <= 0xFF9F; ++code) classes[code] = kSymbols;
  }
  return classes;
}

LanguageModel ModelOf(Language language) {
  const LanguageCounts& counts = kLanguageCounts[static_cast<std::size_t>(language)];
  const std::vector<Class> classes = ClassesOf(language);
  std::size_t class_size[kClasses] = {};
  for (const Class kind : classes) {
    if (kind != kNone) ++class_size[kind];
  }
  LanguageModel model;
  const double total = static_cast<double>(counts.char_total);
  std::vector<double> likelihood(0x10000, 0);
  for (std::size_t code = 0x80; code < 0x10000; ++code) {
    const Class kind = classes[code];
    if (kind != kNone) {
      likelihood[code] = kClassShare[kind] / static_cast<double>(class_size[kind]);
    } else if (IsHanKanaOrHangul(static_cast<char16_t>(code))) {
      likelihood[code] = kOutsideShare;
    }
  }
  std::vector<std::uint32_t> seen(0x10000, 0);
  for (const CharCount& entry : counts.chars) {
    seen[entry.code] = entry.count;
    likelihood[entry.code] += kSeenShare * entry.count / total;
  }
  for (std::size_t code = 0x80; code < 0x10000; ++code) {
    if (likelihood[code] > 0) model.cost[code] = Quantized(-std::log(likelihood[code]));
  }
  std::size_t slots = 1;
  while (slots < 2 * counts.pairs.size() + 2) slots <<= 1;
  model.pairs.resize(slots);
  for (const PairCount& pair : counts.pairs) {
    const double given = kPairWeight * pair.count / std::max<std::uint32_t>(seen[pair.first], 1);
    const double alone = (1 - kPairWeight) * likelihood[pair.second];
    const std::uint32_t key = static_cast<std::uint32_t>(pair.first) << 16 | pair.second;
    std::size_t slot = LanguageModel::Slot(key, slots - 1);
    while (model.pairs[slot].key != 0) slot = (slot + 1) & (slots - 1);
    model.pairs[slot] = {key, static_cast<float>(-std::log(std::min(1.0, given + alone)))};
  }
  model.unseen_pair = static_cast<float>(-std::log(1 - kPairWeight));
  return model;
}

const std::array<LanguageModel, kLanguages>& Models() {
  static const std::unique_ptr<std::array<LanguageModel, kLanguages>> models = [] {
    auto built = std::make_unique<std::array<LanguageModel, kLanguages>>();
    for (std::size_t language = 0; language < kLanguages; ++language) {
      (*built)[language] = ModelOf(static_cast<Language>(language));
    }
    return built;
  }();
  return *models;
}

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
  kOther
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

constexpr double kLoneLetter = 5;
// A Chinese, Japanese or Korean character, or one of their symbols, in text of
// other scripts.
constexpr double kChineseInOtherScripts = 15;
// A letter or symbol the language's code page does not hold, in its text.
constexpr double kOtherScriptInChinese = 15;

// Combining marks: of any script, and the points and accents of Hebrew and Arabic.
bool IsMark(char16_t code) {
  return (code >= 0x300 && code <= 0x36F) || (code >= 0x591 && code <= 0x5C7) ||
         (code >= 0x610 && code <= 0x61A) || (code >= 0x64B && code <= 0x65F) || code == 0x670 ||
         (code >= 0x6D6 && code <= 0x6ED);
}

// The cost of a character the language model leaves to this one: any script's
// letters, likely after letters of the same script, marks after letters, symbols;
// what text hardly ever holds costs most.
double OtherCost(char16_t code, Script script, Script before) {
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
    const double rare = (code >= 0x100 && code <= 0x24F) || (code >= 0x3E2 && code <= 0x3FF) ||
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
  const std::array<LanguageModel, kLanguages>& models = Models();
  TextCost cost;
  cost.in.fill(0);
  units = units.substr(0, std::min(units.size(), kUnitsScored));
  char16_t before = 0;  // the character before, when it is beyond ASCII
  Script script_before = Script::kNone;
  std::size_t run = 0;      // letters of script_before in a row
  bool run_beyond = false;  // the first of them is beyond ASCII
  bool latin1 = false;      // and one of Latin-1's letters, a word of its own in some languages
  // A letter of a script beyond ASCII alone between other characters, as
  // bytes of another encoding read as UTF-8 give (D0 A1 CB B5: "С˵").
  const auto end_run = [&] {
    if (run == 1 && run_beyond && !(script_before == Script::kLatin && latin1)) {
      cost.in[kOtherScripts] += kLoneLetter;
    }
  };
  for (const char16_t code : units) {
    const Script script = ScriptOf(code);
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
    const double other = OtherCost(code, script, script_before);
    const std::uint32_t key = static_cast<std::uint32_t>(before) << 16 | code;
    for (std::size_t language = 0; language < kLanguages; ++language) {
      const LanguageModel& model = models[language];
      const std::uint8_t own = model.cost[code];
      if (own == kUnmodelled) {
        cost.in[language] += kOtherScriptInChinese;
        continue;
      }
      const PairSlot* pair = before != 0 ? model.FindPair(key) : nullptr;
      const double counted =
          pair != nullptr ? pair->cost : own / kStep + (before != 0 ? model.unseen_pair : 0);
      cost.in[language] += counted;
    }
    cost.in[kOtherScripts] +=
        code >= 0x3000 || IsHanKanaOrHangul(code) ? kChineseInOtherScripts : other;
    before = code;
    script_before = script;
  }
  end_run();
  return cost;
}

}  // namespace detection
