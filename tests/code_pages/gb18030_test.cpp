// The GB18030 decoders against glibc's iconv ("GB18030" to UTF-16LE) on every
// two-byte code, every four-byte code from 81308130 to 8439FE39 and a sample of
// the others; against units written out here on the codes the 2022 edition
// changed and on what they refuse; and DecodeGb18030 against
// DecodeGb18030Scalar, on random texts in one piece and in many and on code
// page 936 text with GB18030's own codes here and there; and where GB18030
// reads as code page 936 does.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "code_pages/gb18030.h"
#include "code_pages/text_decoder.h"
#include "support/first_difference.h"
#include "support/iconv_decoder.h"

using namespace std::string_view_literals;

namespace code_pages {
void PrintTo(const Gb18030Progress& progress, std::ostream* out) {
  *out << "{read " << progress.read << ", written " << progress.written << ", replaced "
       << progress.replaced << "}";
}
}  // namespace code_pages

namespace {

using code_pages::Gb18030Progress;
using Decoder = Gb18030Progress (*)(std::string_view, bool, char16_t*);

struct Decoded {
  std::u16string units;
  Gb18030Progress progress;
  bool operator==(const Decoded&) const = default;
};

void PrintTo(const Decoded& decoded, std::ostream* out) {
  *out << ::testing::PrintToString(decoded.units) << " "
       << ::testing::PrintToString(decoded.progress);
}

// Into a buffer of exactly text.size() units, the room the decoders ask for.
Decoded DecodeWith(Decoder decode, std::string_view text, bool last) {
  std::vector<char16_t> out(text.size());
  const Gb18030Progress progress = decode(text, last, out.data());
  return {{out.data(), progress.written}, progress};
}

// What DecodeGb18030 gives, or where DecodeGb18030Scalar gives something else,
// a result that no expected value holds.
Decoded Decode(std::string_view text, bool last = true) {
  const Decoded fast = DecodeWith(code_pages::DecodeGb18030, text, last);
  if (fast != DecodeWith(code_pages::DecodeGb18030Scalar, text, last)) {
    return {u"<DecodeGb18030 and DecodeGb18030Scalar disagree>", {}};
  }
  return fast;
}

std::string Bytes(std::initializer_list<unsigned> bytes) {
  std::string text;
  for (const unsigned byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

// The four-byte code numbered index: 81308130 is 0, FE39FE39 1,587,599.
std::string FourByteCode(unsigned index) {
  return Bytes(
      {0x81 + index / 12600, 0x30 + index / 1260 % 10, 0x81 + index / 10 % 126, 0x30 + index % 10});
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char byte : bytes) {
    hex += "0123456789ABCDEF"[(byte >> 4) & 0xF];
    hex += "0123456789ABCDEF"[byte & 0xF];
  }
  return hex;
}

// What the decoders must give for one code: iconv's units, or one U+FFFD for
// all its bytes when iconv refuses it.
class Iconv : public test::IconvDecoder {
 public:
  Iconv() : IconvDecoder("GB18030") {}
  Decoded Expected(const std::string& code) {
    const auto units = Convert(code);
    if (!units) return {u"\uFFFD", {code.size(), 1, 1}};
    return {*units, {code.size(), units->size(), 0}};
  }
};

TEST(Gb18030, EveryTwoByteCodeAsIconv) {
  Iconv iconv;
  std::string all;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code = Bytes({lead, trail});
      ASSERT_TRUE(iconv.Convert(code)) << "iconv refuses " << Hex(code);
      ASSERT_EQ(Decode(code), iconv.Expected(code)) << Hex(code);
      all += code;
    }
  }
  // One after another, as text has them: the fast path's run of table loads.
  EXPECT_PRED_FORMAT2(test::SameSequence, Decode(all).units, *iconv.Convert(all));
}

TEST(Gb18030, FourByteCodesAsIconv) {
  Iconv iconv;
  std::vector<unsigned> indices;
  for (unsigned index = 0; index < 4 * 12600; ++index) indices.push_back(index);  // 81-84
  for (unsigned index = 4 * 12600; index < 126 * 12600; index += 97) indices.push_back(index);
  for (const unsigned index :
       {189000u - 1, 189000u, 189000u + 0xFFFFF, 189000u + 0x100000, 126u * 12600 - 1}) {
    indices.push_back(index);  // the ends of U+10000-U+10FFFF, and the last code
  }
  std::size_t mapped = 0;
  for (const unsigned index : indices) {
    const std::string code = FourByteCode(index);
    const Decoded expected = iconv.Expected(code);
    ASSERT_EQ(Decode(code), expected) << Hex(code);
    mapped += expected.progress.replaced == 0;
  }
  EXPECT_GT(mapped, 39000u + 0x100000 / 97) << "iconv maps far fewer four-byte codes";
}

struct Case {
  std::string_view bytes;
  std::u16string_view units;
  std::size_t replaced = 0;
  bool last = true;
  std::size_t unread = 0;  // bytes left for the text that follows
};

void ExpectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const Gb18030Progress progress{c.bytes.size() - c.unread, c.units.size(), c.replaced};
    EXPECT_EQ(Decode(c.bytes, c.last), (Decoded{std::u16string(c.units), progress}))
        << Hex(c.bytes) << (c.last ? "" : " with more to come");
  }
}

TEST(Gb18030, TheCodesThe2022EditionChanged) {
  ExpectCases({
      {"\xA6\xD9"sv, u"\uFE10"sv},
      {"\xA6\xDF"sv, u"\uFE16"sv},
      {"\xA6\xEC"sv, u"\uFE17"sv},
      {"\xA6\xF3"sv, u"\uFE19"sv},
      {"\xFE\x59"sv, u"\u9FB4"sv},
      {"\xFE\xA0"sv, u"\u9FBB"sv},
      {"\xA8\xBC"sv, u"\u1E3F"sv},
      // glibc refuses the four-byte codes that the 2005 edition gave those characters
      {"\x84\x31\x82\x36"sv, u"\uFFFD"sv, 1},
      {"\x82\x35\x90\x37"sv, u"\uFFFD"sv, 1},
      // and gives some two-byte codes characters past the BMP
      {"\xFE\x51"sv, u"\U00020087"sv},
      {"\xFE\x91"sv, u"\U000241FE"sv},
  });
}

TEST(Gb18030, WhatItRefuses) {
  ExpectCases({
      {"\x80"sv, u"\uFFFD"sv, 1},
      {"\xFF"sv, u"\uFFFD"sv, 1},
      // a lead byte before a byte that no code has there, which is read again if ASCII
      {"\x81\x00"sv, u"\uFFFD\0"sv, 1},
      {"\x81\x20"sv, u"\uFFFD "sv, 1},
      {"\x81\x7F"sv, u"\uFFFD\x7F"sv, 1},
      {"\x81\xFF"sv, u"\uFFFD"sv, 1},
      // a four-byte code that breaks off: the bytes after its lead byte are read again
      {"\x81\x30\x41"sv, u"\uFFFD0A"sv, 1},
      {"\x81\x30\xFF"sv, u"\uFFFD0\uFFFD"sv, 2},
      {"\x81\x30\x81\x41"sv, u"\uFFFD0\u4E04"sv, 1},
      {"\x81\x30\x81\xFF"sv, u"\uFFFD0\uFFFD"sv, 2},
      {"\x81\x30\x81\x7F"sv, u"\uFFFD0\uFFFD\x7F"sv, 2},
      // four-byte codes past the ranges
      {"\x84\x31\xA5\x30"sv, u"\uFFFD"sv, 1},
      {"\x8F\x39\xFE\x39"sv, u"\uFFFD"sv, 1},
      {"\xE3\x32\x9A\x36"sv, u"\uFFFD"sv, 1},
      {"\xFE\x39\xFE\x39"sv, u"\uFFFD"sv, 1},
      // the end of the text cuts a code off: one U+FFFD, or left for what follows
      {"\x81"sv, u"\uFFFD"sv, 1},
      {"A\x81\x30"sv, u"A\uFFFD"sv, 1},
      {"A\x81\x30\x81"sv, u"A\uFFFD"sv, 1},
      {"\x81"sv, u""sv, 0, false, 1},
      {"A\x81\x30"sv, u"A"sv, 0, false, 2},
      {"A\x81\x30\x81"sv, u"A"sv, 0, false, 3},
      {"\x81\x30\x41"sv, u"\uFFFD0A"sv, 1, false},
      {"\x80\xFF"sv, u"\uFFFD\uFFFD"sv, 2, false},
  });
}

// About size bytes of runs of ASCII, two-byte codes, four-byte codes of the BMP
// and past it (some that map to nothing), and, one piece in broken, bytes from
// the edges of the codes' ranges.
std::string RandomText(std::mt19937& random, std::size_t size, unsigned broken) {
  static constexpr unsigned char kEdges[] = {0x00, 0x20, 0x30, 0x39, 0x40, 0x7E, 0x7F, 0x80,
                                             0x81, 0x84, 0x90, 0xA1, 0xE3, 0xFE, 0xFF};
  std::string text;
  while (text.size() < size) {
    if (random() % broken == 0) {
      text.push_back(static_cast<char>(kEdges[random() % std::size(kEdges)]));
      continue;
    }
    switch (random() % 8) {
      case 0:
        for (unsigned n = 1 + random() % 40; n > 0; --n) {
          text.push_back(static_cast<char>(0x20 + random() % 0x5F));
        }
        break;
      case 1:
        text += FourByteCode(random() % 39420);
        break;
      case 2:
        text += FourByteCode(189000 + random() % 0x100000);
        break;
      default: {
        const unsigned trail = 0x40 + random() % 190;
        text += Bytes({0x81 + static_cast<unsigned>(random() % 126), trail + (trail >= 0x7F)});
      }
    }
  }
  return text;
}

// Decodes text in pieces that end at ends (ascending, the last text.size()),
// each from where the one before stopped reading.
Decoded DecodeInPieces(Decoder decode, std::string_view text,
                       const std::vector<std::size_t>& ends) {
  std::vector<char16_t> out(text.size());
  Gb18030Progress total;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const bool last = i + 1 == ends.size();
    const std::string_view piece = text.substr(total.read, ends[i] - total.read);
    const Gb18030Progress progress = decode(piece, last, out.data() + total.written);
    EXPECT_LE(piece.size() - progress.read, last ? 0u : 3u) << "piece at " << total.read;
    total.read += progress.read;
    total.written += progress.written;
    total.replaced += progress.replaced;
  }
  return {{out.data(), total.written}, total};
}

TEST(Gb18030, PiecesGiveWhatTheWholeGives) {
  std::mt19937 random(18030);
  const std::string text = RandomText(random, 1 << 16, 50);
  const Decoded whole = Decode(text);
  ASSERT_GT(whole.progress.replaced, 0u);
  for (const Decoder decode : {code_pages::DecodeGb18030, code_pages::DecodeGb18030Scalar}) {
    for (std::size_t split = 0; split <= 256; ++split) {
      ASSERT_EQ(DecodeInPieces(decode, text, {split, text.size()}), whole) << "split at " << split;
    }
    std::vector<std::size_t> ends;
    for (std::size_t end = 0; end < text.size(); end += random() % 24) ends.push_back(end);
    ends.push_back(text.size());
    EXPECT_EQ(DecodeInPieces(decode, text, ends), whole) << "random pieces";
  }
}

TEST(Gb18030, AsTheScalarDecoderOnRandomTexts) {
  std::mt19937 random(54936);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomText(random, random() % 120, 2 + i % 8);
    for (const bool last : {true, false}) {
      ASSERT_EQ(DecodeWith(code_pages::DecodeGb18030, text, last),
                DecodeWith(code_pages::DecodeGb18030Scalar, text, last))
          << Hex(text) << (last ? "" : " with more to come");
    }
  }
}

// Text that code page 936 reads as GB18030 does, but for a code now and then
// that it does not (a four-byte code, a refused byte, a code the 2022 edition
// changed, one past the BMP, a byte read again), a few or hundreds of them,
// some near the ends of the pieces the decoder takes.
TEST(Gb18030, CodePage936TextWithGb18030CodesHereAndThere) {
  std::mt19937 random(936);
  const std::string odd[] = {FourByteCode(random() % 39420),
                             FourByteCode(189000 + 5),
                             "\x80",
                             "\xFF",
                             "\xA6\xD9",
                             "\xFE\x59",
                             "\x81",
                             "\x81\x30",
                             "\xFE\x51",
                             "\x81\x20",
                             "\x81\x30\x20"};
  for (int round = 0; round < 40; ++round) {
    std::string text;
    while (text.size() < 100000) {
      if (random() % 4 == 0) {
        text.push_back(static_cast<char>(0x20 + random() % 0x5F));
      } else {
        const unsigned trail = 0x40 + random() % 190;
        text += Bytes({0x81 + static_cast<unsigned>(random() % 126), trail + (trail >= 0x7F)});
      }
    }
    const std::size_t odd_ones = round % 8 == 7 ? 300 : round % 8;
    for (std::size_t n = 0; n < odd_ones; ++n) {
      const std::size_t at =
          n % 2 == 0 ? (1 + random() % 6) * 16384 - 4 + random() % 8 : random() % text.size();
      text.insert(at, odd[random() % std::size(odd)]);
    }
    for (const bool last : {true, false}) {
      ASSERT_EQ(DecodeWith(code_pages::DecodeGb18030, text, last),
                DecodeWith(code_pages::DecodeGb18030Scalar, text, last))
          << "round " << round << (last ? "" : " with more to come");
    }
  }
}

// Where code page 936 reads a byte or a pair with nothing replaced and
// ReadsAsCodePage936 says so of its units, GB18030 reads it the same: every
// byte alone, and every pair.
TEST(Gb18030, ReadsAsCodePage936WhereItSaysSo) {
  std::size_t same = 0;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second <= 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second < 256) text.push_back(static_cast<char>(second));
      char16_t cp936[2];
      const code_pages::Decoded decoded =
          code_pages::DecodeText(code_pages::Encoding::kCp936, text, true, cp936);
      if (decoded.replaced != 0 || !code_pages::ReadsAsCodePage936({cp936, decoded.written})) {
        continue;
      }
      ++same;
      ASSERT_EQ(DecodeWith(code_pages::DecodeGb18030Scalar, text, true).units,
                std::u16string(cp936, decoded.written))
          << Hex(text);
    }
  }
  EXPECT_GT(same, 20000u);  // most two-byte codes
}

// The units where GB18030 reads otherwise (the private use area and U+20AC),
// and those beside them, alone at every place of units of every length up to
// three vectors and a part.
TEST(Gb18030, ReadsAsCodePage936UnitByUnit) {
  constexpr std::pair<char16_t, bool> kUnits[] = {{0xE000, false}, {0xF8FF, false}, {0x20AC, false},
                                                  {0xDFFF, true},  {0xF900, true},  {0x20AB, true},
                                                  {0x20AD, true},  {u'?', true}};
  for (std::size_t length = 1; length <= 100; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [unit, same] : kUnits) {
        std::u16string units(length, u'\x4E2D');
        units[at] = unit;
        ASSERT_EQ(code_pages::ReadsAsCodePage936(units), same)
            << "U+" << std::hex << static_cast<unsigned>(unit) << " at " << std::dec << at << " of "
            << length;
      }
    }
  }
}

}  // namespace
