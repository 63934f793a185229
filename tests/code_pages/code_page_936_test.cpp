// The decoder on every one- and two-byte text, against the units written out
// here and ICU's windows-936-2000 for every double-byte pair, and on sequences.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "code_pages/code_page_936.h"
#include "code_pages/decode_helpers.h"

using namespace std::string_literals;

namespace {

// What each byte gives alone, range by range (kItself: its own value), and
// which bytes lead a pair.
constexpr int kItself = -1;
struct ByteRange {
  int first;
  int last;
  int unit;
  bool lead;
};
// The ranges must cover 0x00 to 0xFF without a gap, because the lookup dereferences what it finds
// without checking for the end. A lead byte's unit here, U+003F, is what it gives when no pair
// forms.
constexpr ByteRange kAlone[] = {
    {0x00, 0x7F, kItself, false},
    {0x80, 0x80, 0x20AC, false},
    {0x81, 0xFE, 0x003F, true},
    {0xFF, 0xFF, 0xF8F5, false},
};

// What the byte after a lead byte does.
enum class AfterLead {
  kNotTaken,  // the lead byte gives U+003F alone; the byte gives its own unit
  kReplaced,  // both bytes together give U+003F
  kPair,      // both bytes together give one unit, as ICU's windows-936-2000 does
};
struct SecondRange {
  int first;
  int last;
  AfterLead after;
};
// Also covers each byte value, for the same reason. After lead 0xC4, 0x00 is left to stand alone,
// 0x0A is swallowed into one U+003F, and 0xE3 completes a pair.
constexpr SecondRange kSeconds[] = {
    {0x00, 0x00, AfterLead::kNotTaken}, {0x01, 0x3F, AfterLead::kReplaced},
    {0x40, 0x7E, AfterLead::kPair},     {0x7F, 0x7F, AfterLead::kReplaced},
    {0x80, 0xFE, AfterLead::kPair},     {0xFF, 0xFF, AfterLead::kReplaced},
};

const ByteRange& AloneRange(int byte) {
  return *std::find_if(std::begin(kAlone), std::end(kAlone),
                       [byte](const ByteRange& r) { return byte >= r.first && byte <= r.last; });
}

// 0x41 gives U+0041 through kItself, 0x80 gives U+20AC, and 0xC4 gives U+003F.
char16_t Alone(int byte) {
  const int unit = AloneRange(byte).unit;
  return static_cast<char16_t>(unit == kItself ? byte : unit);
}

AfterLead Second(int byte) {
  return std::find_if(std::begin(kSeconds), std::end(kSeconds),
                      [byte](const SecondRange& r) { return byte >= r.first && byte <= r.last; })
      ->after;
}

// Takes ints so that values above 0x7F can be listed without a cast each, and appends one by one
// so that a zero byte is kept rather than ending the text.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Holds one ICU converter for the object's lifetime, so that the loop over all pairs opens it
// once.
class Icu {
 public:
  Icu() {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open("windows-936-2000", &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  }
  ~Icu() { ucnv_close(converter_); }
  std::u16string Convert(const std::string& bytes) {
    UChar out[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter_);
    const int32_t n = ucnv_toUChars(converter_, out, 8, bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    // Built from the length ICU returned, not up to a terminator.
    return std::u16string(reinterpret_cast<const char16_t*>(out), n);
  }

 private:
  UConverter* converter_ = nullptr;
};

// A lead byte is the whole text here, so this also checks a lead with nothing after it.
TEST(CodePage936, EveryOneByteText) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(test::Decode(Bytes({b})), std::u16string(1, Alone(b))) << "byte " << b;
  }
}

TEST(CodePage936, EveryTwoByteText) {
  Icu icu;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string text = Bytes({first, second});
      // Starts from both bytes standing alone, which holds when the first is no lead (0x41 0xC4
      // gives "A?") or the second is not taken (0xC4 0x00 gives U+003F, U+0000). The two cases
      // below replace it with a single unit.
      std::u16string expected = {Alone(first), Alone(second)};
      if (AloneRange(first).lead && Second(second) == AfterLead::kReplaced)
        expected.assign(1, u'?');
      if (AloneRange(first).lead && Second(second) == AfterLead::kPair) {
        // ICU is asked only about pairs; the other results come from the tables above. The size
        // check stops the test if ICU does not see one character there.
        expected = icu.Convert(text);
        ASSERT_EQ(expected.size(), 1u) << "ICU: " << std::hex << first << " " << second;
      }
      ASSERT_EQ(test::Decode(text), expected) << std::hex << first << " " << second;
    }
  }
}

struct Case {
  const char* name;
  std::string bytes;
  std::u16string units;
};

// Checks where decoding resumes after each kind of lead, which two-byte texts cannot show. In 81
// 81 C4 the first two bytes pair up, leaving C4 as a lead at the end. The s suffix keeps expected
// units after a NUL, which a plain literal would lose.
TEST(CodePage936, Sequences) {
  const std::vector<Case> cases = {
      {"empty", "", u""},
      {"ascii", "abc\r\n", u"abc\r\n"},
      {"ni", Bytes({0xC4, 0xE3}), u"\u4F60"},
      {"euro and private use", Bytes({0x80, 0xFF}), u"\u20AC\uF8F5"},
      {"lead at the end", Bytes({'a', 0xC4}), u"a?"},
      {"lead before NUL", Bytes({0xC4, 0x00, 'a'}), u"?\0a"s},
      {"lead before invalid trail takes both", Bytes({0xC4, 0x0A, 'a'}), u"?a"},
      {"lead before 7F takes both", Bytes({0xC4, 0x7F}), u"?"},
      {"lead before FF takes both", Bytes({0xC4, 0xFF, 'b'}), u"?b"},
      {"lead before lead pairs them", Bytes({0x81, 0x81, 0xC4}), u"\u4E96?"},
      {"NUL in the middle", Bytes({'a', 0x00, 'b'}), u"a\0b"s},
      {"utf-8 mark is ANSI text", Bytes({0xEF, 0xBB, 0xBF}), u"\u9518?"},
      {"user-defined area", Bytes({0xAA, 0xA1}), u"\uE000"},
  };
  for (const auto& c : cases) EXPECT_EQ(test::Decode(c.bytes), c.units) << c.name;
}

// Fill mode writes the units that fit, never more, in the reference and the fast
// decoder alike.
TEST(CodePage936, FillStopsAtCapacity) {
  using Decoder = std::size_t (*)(std::string_view, char16_t*, std::size_t);
  const std::pair<const char*, Decoder> decoders[] = {{"DecodeScalar", cp936::DecodeScalar},
                                                      {"Decode", cp936::Decode}};
  // Five bytes that give four units: a, U+4F60, b, and U+003F for the lead at the end.
  const std::string text = Bytes({'a', 0xC4, 0xE3, 'b', 0xC4});
  for (const auto& [name, decode] : decoders) {
    SCOPED_TRACE(name);
    // With no buffer and zero capacity the call returns the number of units needed.
    EXPECT_EQ(decode(text, nullptr, 0), 4u);
    // Runs one past the four units needed, so a buffer with room to spare is covered too. At
    // capacity 2 the result is a and U+4F60.
    for (std::size_t capacity = 1; capacity <= 5; ++capacity) {
      // Larger than the highest capacity tried, so a unit written just past the limit lands on a #
      // and shows up in the last check.
      std::u16string out(8, u'#');
      const std::size_t written = decode(text, out.data(), capacity);
      EXPECT_EQ(written, std::min<std::size_t>(capacity, 4));
      EXPECT_EQ(out.substr(0, written), std::u16string(u"a\u4F60b?").substr(0, written));
      EXPECT_EQ(out.substr(written), std::u16string(8 - written, u'#')) << "wrote past capacity";
    }
    // A capacity without a buffer must give 0, not the count.
    EXPECT_EQ(decode(text, nullptr, 3), 0u);
  }
}

}  // namespace
