#include "text_model_tables.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "code_pages/text_decoder.h"

namespace text_model {
namespace {

using code_pages::Encoding;
using detection::kLanguages;
using detection::kStep;
using detection::Language;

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

constexpr std::uint8_t kUnmodelled = 0xFF;

// Byte ranges: rows of lead bytes with their trail bytes.
struct Rows {
  unsigned first_lead, last_lead;
  Class kind;
  unsigned first_code = 0, last_code = 0xFFFF;  // lead << 8 | trail bounds within the rows
};

struct LanguageRows {
  Encoding encoding;
  unsigned first_trail;  // 0x40 or 0x41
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

std::uint8_t Quantized(double cost) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(cost * kStep), 0L, 254L));
}

// The class of each character the language's code page maps. Each row of
// pairs (a lead byte with every trail byte) is decoded at once (an unassigned
// pair gives the code page's default unit, "?", which is ASCII and left out),
// or a pair at a time where a row gives other than one unit a pair; each pair
// is of the first range that holds it.
std::vector<Class> ClassesOf(Language language) {
  std::vector<Class> classes(0x10000, kNone);
  const LanguageRows& rows = RowsOf(language);
  char bytes[2 * 256];
  char16_t units[2 * 256];
  unsigned codes[256];
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    std::size_t pairs = 0;
    for (unsigned trail = rows.first_trail; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      bytes[2 * pairs] = static_cast<char>(lead);
      bytes[2 * pairs + 1] = static_cast<char>(trail);
      codes[pairs++] = lead << 8 | trail;
    }
    const std::string_view row(bytes, 2 * pairs);
    const bool whole =
        code_pages::DecodeText(rows.encoding, row, true, units, false).written == pairs;
    for (std::size_t i = 0; i < pairs; ++i) {
      char16_t unit = units[i];
      if (!whole) {
        char16_t one[4];
        if (code_pages::DecodeText(rows.encoding, row.substr(2 * i, 2), true, one, false).written !=
            1) {
          continue;
        }
        unit = one[0];
      }
      if (unit < 0x80 || (unit >= 0xE000 && unit <= 0xF8FF) || unit == 0xFFFD ||
          classes[unit] != kNone) {
        continue;
      }
      for (const Rows& range : rows.rows) {
        if (lead >= range.first_lead && lead <= range.last_lead && codes[i] >= range.first_code &&
            codes[i] <= range.last_code) {
          classes[unit] = range.kind;
          break;
        }
      }
    }
  }
  if (language == Language::kJapanese) {  // the halfwidth katakana, single bytes
    for (char16_t code = 0xFF61; code <= 0xFF9F; ++code) classes[code] = kSymbols;
  }
  return classes;
}

// The language's costs into tables, its pairs' into pairs.
void AddLanguage(std::size_t index, const LanguageText& text, Tables& tables,
                 std::map<std::uint32_t, Costs>& pairs) {
  const std::vector<Class> classes = ClassesOf(static_cast<Language>(index));
  std::size_t class_size[kClasses] = {};
  for (const Class kind : classes) {
    if (kind != kNone) ++class_size[kind];
  }
  const auto unseen = [&](std::size_t code) {
    const Class kind = classes[code];
    if (kind != kNone) {
      return kClassShare[kind] / static_cast<double>(std::max<std::size_t>(class_size[kind], 1));
    }
    return detection::IsHanKanaOrHangul(static_cast<char16_t>(code)) ? kOutsideShare : 0.0;
  };
  const double total = static_cast<double>(text.char_total);
  const auto likelihood = [&](char16_t code) {
    const auto seen = text.chars.find(code);
    return unseen(code) + (seen == text.chars.end() ? 0.0 : kSeenShare * seen->second / total);
  };
  for (std::size_t code = 0x80; code < 0x10000; ++code) {
    const double alone = likelihood(static_cast<char16_t>(code));
    if (alone > 0) tables.chars[code][index] = Quantized(-std::log(alone));
  }
  for (const PairCount& pair : text.pairs) {
    const auto first = text.chars.find(pair.first);
    const double given = kPairWeight * static_cast<double>(pair.count) /
                         static_cast<double>(first == text.chars.end() ? 1 : first->second);
    const double alone = (1 - kPairWeight) * likelihood(pair.second);
    const std::uint32_t key = static_cast<std::uint32_t>(pair.first) << 16 | pair.second;
    Costs& costs = pairs.try_emplace(key, Costs{kUnmodelled, kUnmodelled, kUnmodelled, kUnmodelled})
                       .first->second;
    costs[index] = Quantized(-std::log(std::min(1.0, given + alone)));
  }
}

}  // namespace

Tables MakeTables(const std::vector<LanguageText>& languages) {
  Tables tables;
  tables.chars.assign(0x10000, Costs{kUnmodelled, kUnmodelled, kUnmodelled, kUnmodelled});
  std::map<std::uint32_t, Costs> pairs;
  for (std::size_t index = 0; index < languages.size() && index < kLanguages; ++index) {
    AddLanguage(index, languages[index], tables, pairs);
  }
  // What a language does not model costs what a foreign script's character
  // does in its text; a pair one language kept costs in the others what its
  // second character does after an unseen pair. No cost is left to look up.
  for (Costs& costs : tables.chars) {
    for (std::uint8_t& cost : costs) {
      if (cost == kUnmodelled) cost = detection::kOtherScriptInChinese * kStep;
    }
  }
  for (auto& [key, costs] : pairs) {
    const Costs& second = tables.chars[key & 0xFFFF];
    for (std::size_t language = 0; language < kLanguages; ++language) {
      if (costs[language] == kUnmodelled) {
        costs[language] = static_cast<std::uint8_t>(second[language] + detection::kUnseenPair);
      }
    }
  }
  tables.pairs.assign(pairs.begin(), pairs.end());
  return tables;
}

}  // namespace text_model
