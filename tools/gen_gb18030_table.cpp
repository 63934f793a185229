// Writes GB18030's tables (code_pages/gb18030_rules.h) as a C++ source file:
// gen_gb18030_table OUTPUT.cpp.
//
// Every two-byte code and every four-byte code of the BMP is decoded with glibc's
// iconv ("GB18030"); a code iconv refuses maps to nothing. The characters past the
// BMP are computed by the decoder, so they are only checked here, at their ends.
// Anything else from iconv (a code that gives more or less than one character, a
// surrogate, a four-byte code of the BMP that gives a character past it) stops
// the generator with an error.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "code_pages/gb18030_pairs_rules.h"
#include "code_pages/gb18030_rules.h"

namespace {

namespace gb = code_pages::gb18030;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "gen_gb18030_table: %s\n", what.c_str());
  std::exit(1);
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

class Iconv {
 public:
  Iconv() : cd_(iconv_open("UTF-32LE", "GB18030")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      Fail(std::string("iconv has no GB18030 to UTF-32LE: ") + std::strerror(errno));
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The one character of code, or 0 when iconv refuses it.
  char32_t Character(const std::string& code) {
    char* in = const_cast<char*>(code.data());
    std::size_t in_left = code.size();
    unsigned char out[16];
    char* put = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1)) {
      if (errno == EILSEQ && in_left == code.size()) return 0;
      Fail("iconv fails on " + Hex(code) + ": " + std::strerror(errno));
    }
    if (sizeof out - out_left != 4) Fail(Hex(code) + " does not give exactly one character");
    const char32_t character = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                                     static_cast<std::uint32_t>(out[3]) << 24);
    if (character == 0 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
      Fail(Hex(code) + " gives no character");
    }
    return character;
  }

 private:
  iconv_t cd_;
};

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string text;
  for (const unsigned byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

// The code of four-byte number index.
std::string FourByteCode(std::uint32_t index) {
  return Bytes({gb::kFirstLead + index / 12600, 0x30 + index / 1260 % 10,
                gb::kFirstLead + index / 10 % 126, 0x30 + index % 10});
}

void WriteArray(std::FILE* out, const char* declaration, const std::vector<unsigned>& values,
                const char* format, std::size_t per_line) {
  std::fprintf(out, "%s = {\n", declaration);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::fprintf(out, "%s", i % per_line == 0 ? "    " : " ");
    std::fprintf(out, format, values[i]);
    std::fprintf(out, ",%s", i % per_line == per_line - 1 || i + 1 == values.size() ? "\n" : "");
  }
  std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_gb18030_table OUTPUT.cpp\n");
    return 2;
  }
  Iconv glibc;

  std::vector<unsigned> two_byte(gb::kTwoByteEntries, gb::kNoUnit);
  std::vector<unsigned> past_the_bmp;
  for (unsigned lead = gb::kFirstLead; lead <= gb::kLastLead; ++lead) {
    for (unsigned trail = gb::kFirstTrail; trail <= gb::kLastTrail; ++trail) {
      if (!gb::IsTrail(trail)) continue;
      const char32_t character = glibc.Character(Bytes({lead, trail}));
      unsigned entry = gb::kNoUnit;
      if (character >= 0x10000) {
        if (past_the_bmp.size() == gb::kMaxTwoBytePastTheBmp) Fail("too many codes past the BMP");
        entry = gb::kPastTheBmp + static_cast<unsigned>(past_the_bmp.size());
        past_the_bmp.push_back(character);
      } else if (character != 0) {
        entry = character;
      }
      two_byte[gb::TwoByteEntry(lead, trail)] = entry;
    }
  }
  if (past_the_bmp.size() > gb::kMaxPairsPastTheBmp) Fail("too many codes past the BMP");

  // The table of the double-byte kernels (gb18030_pairs_rules.h).
  using Pairs = code_pages::CodePageGb18030;
  std::vector<unsigned> pairs(code_pages::kFirstUnitTableSize + 1, 0);
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      unsigned unit = Pairs::SingleByte(first);
      if (gb::IsLead(first)) {
        const char16_t entry =
            gb::IsTrail(second) ? static_cast<char16_t>(two_byte[gb::TwoByteEntry(first, second)])
                                : gb::kNoUnit;
        unit = second == 0 ? Pairs::kDefault : gb::PairUnit(first, second, entry);
      }
      pairs[first | second << 8] = unit;
    }
  }
  if (past_the_bmp.empty()) past_the_bmp.push_back(0);  // an array needs an element

  std::vector<unsigned> runs;  // first, offset, first, offset...
  for (std::uint32_t index = 0; index < gb::kFourByteCodesOfTheBmp; ++index) {
    const std::string code = FourByteCode(index);
    const char32_t character = glibc.Character(code);
    if (character >= 0x10000) Fail(Hex(code) + " gives a character past the BMP");
    unsigned offset = gb::kNoCharacters;
    if (character != 0) {
      if (character <= index) Fail(Hex(code) + " gives a character below its number");
      offset = static_cast<unsigned>(character - index);
    }
    if (runs.empty() || runs.back() != offset) {
      runs.push_back(index);
      runs.push_back(offset);
    }
  }

  // The decoder computes the characters past the BMP: iconv must agree at their ends.
  const struct {
    std::uint32_t index;
    char32_t character;
  } ends[] = {{gb::kFirstPastTheBmp, 0x10000},
              {gb::kLastPastTheBmp, 0x10FFFF},
              {gb::kFirstPastTheBmp - 1, 0},
              {gb::kLastPastTheBmp + 1, 0},
              {gb::kFourByteCodesOfTheBmp, 0}};
  for (const auto& end : ends) {
    if (glibc.Character(FourByteCode(end.index)) != end.character) {
      Fail(Hex(FourByteCode(end.index)) + " does not give what the decoder computes");
    }
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/gen_gb18030_table from glibc's iconv. Do not edit.\n"
               "#include \"code_pages/gb18030_pairs_rules.h\"\n"
               "#include \"code_pages/gb18030_rules.h\"\n\n"
               "namespace code_pages::gb18030 {\n\n");
  WriteArray(out, "alignas(64) const char16_t kTwoByteUnits[kTwoByteEntries]", two_byte, "0x%04X",
             12);
  WriteArray(out, "const char32_t kTwoBytePastTheBmp[]", past_the_bmp, "0x%05X", 8);
  std::fprintf(out, "const FourByteRun kFourByteRuns[] = {\n");
  for (std::size_t i = 0; i < runs.size(); i += 2) {
    std::fprintf(out, "%s{%u, %u},%s", i % 12 == 0 ? "    " : " ", runs[i], runs[i + 1],
                 i % 12 == 10 || i + 2 == runs.size() ? "\n" : "");
  }
  std::fprintf(out, "};\nconst std::size_t kFourByteRunCount = %zu;\n\n", runs.size() / 2);
  std::fprintf(out, "}  // namespace code_pages::gb18030\n\nnamespace code_pages {\n\n");
  WriteArray(out,
             "alignas(64) const char16_t CodePageGb18030::kFirstUnits[kFirstUnitTableSize + 1]",
             pairs, "0x%04X", 12);
  std::fprintf(out, "}  // namespace code_pages\n");
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
