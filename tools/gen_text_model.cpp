// Counts the characters beyond ASCII, and the pairs of them that follow one
// another, in text of each language, makes the detector's text model of the
// counts (text_model_tables.h), and writes its tables as a C++ source file
// (detection/model_tables.h).
//
//   gen_text_model OUTPUT.cpp --language FILE... --language FILE... (4 times,
//                  in the order of detection::Language)
//   gen_text_model --odd-records FORTUNES OUTPUT
//
// A FILE ending in .mo is a gettext message catalog, of which the translations
// are counted (not the header entry); any other FILE is UTF-8 text. The second
// form writes the 1st, 3rd, 5th... record of a fortune file (records end at a
// line "%"), without its colours (ESC [ ... m): the other records are left for
// measuring the detector on text it was not made from.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_model_tables.h"

namespace {

constexpr std::size_t kPairsKept = 16384;
constexpr std::uint32_t kFewestPairs = 2;

bool ReadFile(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

std::uint32_t Word(const std::string& bytes, std::size_t at, bool swapped) {
  if (at + 4 > bytes.size()) return 0;
  std::uint32_t word;
  std::memcpy(&word, bytes.data() + at, 4);
  return swapped ? __builtin_bswap32(word) : word;
}

// The translations of a .mo catalog, each plural form one text.
bool CatalogTexts(const std::string& bytes, std::vector<std::string>& texts) {
  const std::uint32_t magic = Word(bytes, 0, false);
  const bool swapped = magic == 0xDE120495;
  if (magic != 0x950412DE && !swapped) return false;
  const std::uint32_t count = Word(bytes, 8, swapped);
  const std::uint32_t originals = Word(bytes, 12, swapped);
  const std::uint32_t translations = Word(bytes, 16, swapped);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t id_length = Word(bytes, originals + 8 * i, swapped);
    const std::uint32_t length = Word(bytes, translations + 8 * i, swapped);
    const std::uint32_t at = Word(bytes, translations + 8 * i + 4, swapped);
    if (id_length == 0 || at + length > bytes.size()) continue;  // the header entry
    std::string_view forms(bytes.data() + at, length);
    for (std::size_t start = 0; start <= forms.size();) {
      const std::size_t end = std::min(forms.find('\0', start), forms.size());
      texts.emplace_back(forms.substr(start, end - start));
      start = end + 1;
    }
  }
  return true;
}

// The code points of UTF-8 text; what is not valid is skipped a byte at a time.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> codes;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80    ? 1
                               : byte >= 0xF0 ? 4
                               : byte >= 0xE0 ? 3
                               : byte >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || at + length > text.size()) {
      ++at;
      continue;
    }
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    bool valid = true;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      valid = valid && (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++at;
      continue;
    }
    codes.push_back(code);
    at += length;
  }
  return codes;
}

struct Counts {
  std::map<char16_t, std::uint64_t> chars;
  std::unordered_map<std::uint32_t, std::uint64_t> pairs;
  std::uint64_t char_total = 0, pair_total = 0;

  void Add(std::string_view text) {
    char32_t before = 0;
    for (const char32_t code : CodePoints(text)) {
      const bool counted = code >= 0x80 && code <= 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF);
      if (counted) {
        ++chars[static_cast<char16_t>(code)];
        ++char_total;
        if (before != 0) {
          ++pairs[(static_cast<std::uint32_t>(before) << 16) | code];
          ++pair_total;
        }
      }
      before = counted ? code : 0;
    }
  }
};

int OddRecords(const char* input, const char* output) {
  std::string bytes;
  if (!ReadFile(input, bytes)) {
    std::perror(input);
    return 1;
  }
  std::string kept;
  std::size_t record = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string_view line(bytes.data() + start, end - start);
    start = end;
    if (line == "%\n" || line == "%") {
      ++record;
      continue;
    }
    if (record % 2 != 0) continue;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
        std::size_t past = at + 2;
        while (past < line.size() &&
               (std::isdigit(static_cast<unsigned char>(line[past])) || line[past] == ';')) {
          ++past;
        }
        if (past < line.size() && line[past] == 'm') {
          at = past;
          continue;
        }
      }
      kept += line[at];
    }
  }
  std::ofstream out(output, std::ios::binary);
  out << kept;
  return out.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--odd-records")
    return OddRecords(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: gen_text_model OUTPUT.cpp --language FILE... (once per language)\n"
                 "       gen_text_model --odd-records FORTUNES OUTPUT\n");
    return 2;
  }
  std::vector<Counts> languages;
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--language") {
      languages.emplace_back();
      continue;
    }
    if (languages.empty()) {
      std::fprintf(stderr, "gen_text_model: %s: before any --language\n", argv[i]);
      return 2;
    }
    std::string bytes;
    if (!ReadFile(argv[i], bytes)) {
      std::perror(argv[i]);
      return 1;
    }
    if (std::string_view(argv[i]).ends_with(".mo")) {
      std::vector<std::string> texts;
      if (!CatalogTexts(bytes, texts)) {
        std::fprintf(stderr, "gen_text_model: %s: not a message catalog\n", argv[i]);
        return 1;
      }
      for (const std::string& text : texts) languages.back().Add(text);
    } else {
      languages.back().Add(bytes);
    }
  }
  if (languages.size() != 4) {
    std::fprintf(stderr, "gen_text_model: 4 languages needed, %zu given\n", languages.size());
    return 2;
  }

  std::vector<text_model::LanguageText> texts;
  for (std::size_t language = 0; language < languages.size(); ++language) {
    const Counts& counts = languages[language];
    if (counts.char_total == 0) {
      std::fprintf(stderr, "gen_text_model: language %zu has no text\n", language);
      return 1;
    }
    text_model::LanguageText& text = texts.emplace_back();
    text.chars.insert(counts.chars.begin(), counts.chars.end());
    text.char_total = counts.char_total;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> pairs(counts.pairs.begin(),
                                                               counts.pairs.end());
    std::erase_if(pairs, [](const auto& pair) { return pair.second < kFewestPairs; });
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (pairs.size() > kPairsKept) pairs.resize(kPairsKept);
    for (const auto& [key, count] : pairs) {
      text.pairs.push_back(
          {static_cast<char16_t>(key >> 16), static_cast<char16_t>(key & 0xFFFF), count});
    }
  }
  const text_model::Tables tables = text_model::MakeTables(texts);

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/gen_text_model from text Debian packages ship. Do not edit.\n"
               "#include \"detection/model_tables.h\"\n\n"
               "namespace detection {\n\n");
  // Bytes as string literals (octal escapes, 32 bytes a line): quick to compile.
  const auto write_bytes = [&](const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (at % 32 == 0) std::fputs(at == 0 ? "    \"" : "\"\n    \"", out);
      std::fprintf(out, "\\%03o", bytes[at]);
    }
    std::fputs("\"", out);
  };
  std::vector<std::uint8_t> chars;
  for (const text_model::Costs& costs : tables.chars)
    chars.insert(chars.end(), costs.begin(), costs.end());
  std::fputs("const unsigned char kCharCosts[0x10000 * kLanguages + 1] =\n", out);
  write_bytes(chars);
  std::size_t slots = 1;
  while (slots < 2 * tables.pairs.size()) slots <<= 1;
  std::vector<std::uint8_t> pairs(slots * detection::kSlotSize, 0);
  for (const auto& [key, costs] : tables.pairs) {
    std::size_t slot = detection::PairSlot(key, slots);
    while (pairs[slot * detection::kSlotSize] != 0 || pairs[slot * detection::kSlotSize + 1] != 0 ||
           pairs[slot * detection::kSlotSize + 2] != 0 ||
           pairs[slot * detection::kSlotSize + 3] != 0) {
      slot = (slot + 1) & (slots - 1);
    }
    std::uint8_t* record = pairs.data() + slot * detection::kSlotSize;
    for (int byte = 0; byte < 4; ++byte)
      record[byte] = static_cast<std::uint8_t>(key >> (8 * byte));
    std::copy(costs.begin(), costs.end(), record + 4);
  }
  std::fprintf(out,
               ";\n\nconst std::size_t kPairSlots = %zu;\nconst unsigned char kPairTable[%zu] =\n",
               slots, pairs.size() + 1);
  write_bytes(pairs);
  std::fputs(";\n\n}  // namespace detection\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
