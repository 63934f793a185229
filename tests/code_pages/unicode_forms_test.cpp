// UTF-8 and UTF-16 read and written: against ICU's UTF-8 converter (which
// replaces each maximal part of a broken sequence with one U+FFFD, as the
// WHATWG decoder does) on random bytes, a table of broken UTF-16, and the
// writers against ICU on every kind of code point.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "code_pages/unicode_forms.h"
#include "support/first_difference.h"

namespace {

using code_pages::DecodeUtf16;
using code_pages::DecodeUtf8;

std::u16string IcuDecode(const char* converter_name, const std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converter_name, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << converter_name;
  std::u16string units(bytes.size() + 1, u'\0');
  const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()),
                                       static_cast<int32_t>(units.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  ucnv_close(converter);
  units.resize(static_cast<std::size_t>(length));
  return units;
}

std::string IcuEncode(const char* converter_name, const std::u16string& units) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converter_name, &status);
  std::string bytes(units.size() * 4 + 4, '\0');
  const int32_t length = ucnv_fromUChars(
      converter, bytes.data(), static_cast<int32_t>(bytes.size()),
      reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  ucnv_close(converter);
  bytes.resize(static_cast<std::size_t>(length));
  return bytes;
}

template <typename Decode>
std::u16string Whole(Decode decode, const std::string& bytes) {
  std::u16string units(bytes.size(), u'\0');
  const code_pages::UnicodeProgress progress = decode(bytes, true, units.data());
  EXPECT_EQ(progress.read, bytes.size());
  units.resize(progress.written);
  return units;
}

std::size_t Replacements(const std::u16string& units) {
  return static_cast<std::size_t>(std::count(units.begin(), units.end(), u'\uFFFD'));
}

// Bytes near UTF-8's edges: ASCII, continuation bytes, every lead byte, and the
// bounds of the second byte after E0, ED, F0 and F4.
std::string RandomUtf8Like(std::mt19937& random, std::size_t length) {
  static const unsigned char kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                         0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                         0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
  std::string bytes;
  while (bytes.size() < length) {
    bytes.push_back(static_cast<char>(kBytes[random() % sizeof kBytes]));
  }
  return bytes;
}

TEST(Utf8, AsIcuReadsItOnRandomBrokenText) {
  std::mt19937 random(8);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = RandomUtf8Like(random, 1 + random() % 24);
    const std::u16string ours = Whole(DecodeUtf8, bytes);
    ASSERT_EQ(ours, IcuDecode("UTF-8", bytes)) << testing::PrintToString(bytes);
    std::u16string units(bytes.size(), u'\0');
    EXPECT_EQ(DecodeUtf8(bytes, true, units.data()).replaced, Replacements(ours));
    // The valid start is valid, and what follows it begins with what is replaced.
    const std::size_t valid = code_pages::ValidUtf8Length(bytes);
    ASSERT_EQ(Replacements(Whole(DecodeUtf8, bytes.substr(0, valid))), 0u);
    if (valid < bytes.size()) {
      ASSERT_EQ(Whole(DecodeUtf8, bytes.substr(valid)).front(), u'\uFFFD')
          << testing::PrintToString(bytes);
    }
  }
}

// Long runs of three-byte characters (the fast path) broken at random places.
TEST(Utf8, RunsOfThreeByteCharactersAsIcuReadsThem) {
  std::mt19937 random(3);
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    while (bytes.size() < 200) {
      const unsigned c = 0x800 + random() % (0x10000 - 0x800);
      if (random() % 50 == 0) {
        bytes.push_back(static_cast<char>(0x80 + random() % 0x80));  // a stray byte
      } else if (c < 0xD800 || c > 0xDFFF) {
        bytes += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))};
      }
    }
    bytes.resize(bytes.size() - random() % 3);  // perhaps a character cut off
    ASSERT_EQ(Whole(DecodeUtf8, bytes), IcuDecode("UTF-8", bytes)) << testing::PrintToString(bytes);
    const std::size_t valid = code_pages::ValidUtf8Length(bytes);
    ASSERT_EQ(Replacements(Whole(DecodeUtf8, bytes.substr(0, valid))), 0u);
    if (valid < bytes.size()) {
      ASSERT_EQ(Whole(DecodeUtf8, bytes.substr(valid)).front(), u'\uFFFD');
    }
  }
}

// Long text of characters of every length, as real text mixes them, with
// bytes near UTF-8's edges here and there (none in a third of the rounds), so
// that the blocks read many at a time meet every kind of break.
TEST(Utf8, MixedTextWithBreaksAsIcuReadsIt) {
  std::mt19937 random(64);
  for (int round = 0; round < 3000; ++round) {
    const unsigned breaks = round % 3 == 0 ? 0 : round % 3 == 1 ? 300 : 40;
    const std::size_t length = 1 + random() % 400;
    std::string bytes;
    while (bytes.size() < length) {
      if (breaks != 0 && random() % breaks == 0) {
        bytes += RandomUtf8Like(random, 1);
        continue;
      }
      char32_t c;
      switch (random() % 6) {
        case 0:
        case 1:
          c = random() % 0x80;
          break;
        case 2:
          c = 0x80 + random() % 0x780;
          break;
        case 5:
          c = random() % 4 == 0 ? 0x10000 + random() % 0x100000 : 0x4E00 + random() % 0x5200;
          break;
        default:
          do c = 0x800 + random() % 0xF800;
          while ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFD);  // U+FFFD: what is replaced
      }
      const std::u16string one =
          c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                      : std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                       static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
      bytes += IcuEncode("UTF-8", one);
    }
    const std::u16string ours = Whole(DecodeUtf8, bytes);
    ASSERT_PRED_FORMAT2(test::SameSequence, ours, IcuDecode("UTF-8", bytes)) << "round " << round;
    std::u16string units(bytes.size(), u'\0');
    EXPECT_EQ(DecodeUtf8(bytes, true, units.data()).replaced, Replacements(ours));
    const std::size_t valid = code_pages::ValidUtf8Length(bytes);
    ASSERT_EQ(Replacements(Whole(DecodeUtf8, bytes.substr(0, valid))), 0u) << "round " << round;
    if (valid < bytes.size()) {
      ASSERT_EQ(Whole(DecodeUtf8, bytes.substr(valid)).front(), u'\uFFFD') << "round " << round;
    }
  }
}

TEST(Utf8, EveryCodePointWrittenAndReadBackAsIcuWritesIt) {
  std::u16string units;
  for (char32_t c = 0; c < 0x110000; c += (c < 0x800 ? 1 : 37)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  std::string utf8(units.size() * 3 + 1, '\0');
  utf8.resize(code_pages::EncodeUtf8(units.data(), units.size(), utf8.data()));
  EXPECT_PRED_FORMAT2(test::SameSequence, utf8, IcuEncode("UTF-8", units));
  EXPECT_PRED_FORMAT2(test::SameSequence, Whole(DecodeUtf8, utf8), units);

  for (const bool big_endian : {false, true}) {
    std::string utf16(units.size() * 2, '\0');
    utf16.resize(code_pages::EncodeUtf16(units.data(), units.size(), big_endian, utf16.data()));
    EXPECT_PRED_FORMAT2(test::SameSequence, utf16,
                        IcuEncode(big_endian ? "UTF-16BE" : "UTF-16LE", units));
    const auto decode = [big_endian](std::string_view text, bool last, char16_t* out) {
      return DecodeUtf16(text, big_endian, last, out);
    };
    EXPECT_PRED_FORMAT2(test::SameSequence, Whole(decode, utf16), units);
  }
}

// Units of every length in UTF-8 mixed at random, as real text mixes them,
// with surrogate pairs and surrogates alone among them, into exactly the room
// EncodeUtf8 asks for; ICU writes the same with each surrogate alone as U+FFFD.
TEST(Utf8, MixedLengthsWrittenAsIcuWritesThem) {
  std::mt19937 random(5);
  for (int round = 0; round < 4000; ++round) {
    std::u16string units, well_formed;
    const std::size_t length = random() % 80;
    const int surrogate_odds = round % 2 == 0 ? 0 : 8;  // half the rounds without any
    while (units.size() < length) {
      const unsigned kind = random() % (4 + surrogate_odds / 4);
      if (kind == 0 || kind == 1) {
        units.push_back(static_cast<char16_t>(random() % 0x80));
      } else if (kind == 2) {
        units.push_back(static_cast<char16_t>(0x80 + random() % 0x780));
      } else if (kind == 3) {
        char16_t unit;
        do unit = static_cast<char16_t>(0x800 + random() % 0xF800);
        while (unit >= 0xD800 && unit <= 0xDFFF);
        units.push_back(unit);
      } else if (kind == 4) {
        units += {static_cast<char16_t>(0xD800 + random() % 0x400),
                  static_cast<char16_t>(0xDC00 + random() % 0x400)};
      } else {
        units.push_back(static_cast<char16_t>(0xD800 + random() % 0x800));
      }
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
      const bool pair = i + 1 < units.size() && units[i] >= 0xD800 && units[i] <= 0xDBFF &&
                        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
      if (pair) {
        well_formed += {units[i], units[i + 1]};
        ++i;
      } else {
        well_formed.push_back(units[i] >= 0xD800 && units[i] <= 0xDFFF ? u'\uFFFD' : units[i]);
      }
    }
    const std::unique_ptr<char[]> room(new char[units.size() * 3 + 1]);
    const std::size_t put = code_pages::EncodeUtf8(units.data(), units.size(), room.get());
    ASSERT_PRED_FORMAT2(test::SameSequence, std::string(room.get(), put),
                        IcuEncode("UTF-8", well_formed))
        << "round " << round;
  }
}

TEST(Utf8, ASurrogateAloneIsWrittenAsTheReplacementCharacter) {
  const std::u16string units =
      u"a\xD800"
      u"b\xDC00";
  std::string utf8(units.size() * 3 + 1, '\0');
  utf8.resize(code_pages::EncodeUtf8(units.data(), units.size(), utf8.data()));
  EXPECT_EQ(utf8,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(Utf16, BrokenPairsAndAnOddByteEachGiveOneReplacement) {
  const struct {
    std::string bytes;  // UTF-16LE
    std::u16string units;
  } cases[] = {
      {std::string("a\0\0\xD8", 4), u"a\uFFFD"},  // a high surrogate at the end
      {std::string("\0\xDC"
                   "b\0",
                   4),
       u"\uFFFDb"},                                                   // a low surrogate alone
      {std::string("\0\xD8\0\xD8\0\xDC", 6), u"\uFFFD\xD800\xDC00"},  // two highs, then a low
      {std::string("a\0b", 3), u"a\uFFFD"},                           // a last odd byte
      {std::string("=\xD8\x01\xDE", 4), u"\xD83D\xDE01"},             // a whole pair
  };
  for (const auto& c : cases) {
    std::u16string units(c.bytes.size(), u'\0');
    const auto progress = DecodeUtf16(c.bytes, false, true, units.data());
    units.resize(progress.written);
    EXPECT_EQ(units, c.units) << testing::PrintToString(c.bytes);
    EXPECT_EQ(progress.replaced, Replacements(c.units));
  }
}

}  // namespace
