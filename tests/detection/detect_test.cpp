// Each rule of telling a text's encoding among candidates, on small texts made
// by iconv: marks, UTF-8 that reads as nonsense, legacy texts valid in more
// than one candidate, candidates that read the same, binary bytes, and the
// order of preference.

#include "detection/detect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"

namespace {

using namespace std::string_literals;
using code_pages::Encoding;
using detection::Detect;
using detection::Doubt;
using detection::Verdict;

std::string In(const char* charset, const std::string& utf8) {
  return test::Iconv("UTF-8", charset, utf8);
}

Verdict Told(const std::string& bytes, std::vector<Encoding> candidates = {}) {
  if (candidates.empty()) {
    const auto defaults = detection::DefaultCandidates();
    candidates.assign(defaults.begin(), defaults.end());
  }
  return Detect(bytes, true, candidates);
}

struct TextCase {
  const char* name;
  std::string bytes;
  Encoding expected;
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class EachText : public ::testing::TestWithParam<TextCase> {};

TEST_P(EachText, IsToldItsEncoding) {
  const Verdict verdict = Told(GetParam().bytes);
  ASSERT_TRUE(verdict.Told()) << static_cast<int>(verdict.doubt);
  EXPECT_EQ(verdict.encoding, GetParam().expected);
}

const std::string kLyric = "[00:12.50]今天天气很好，我们去公园散步吧。\r\n";
const std::string kLyricHant = "[00:12.50]今天天氣很好，我們去公園散步吧。\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, EachText,
    ::testing::Values(
        TextCase{"Utf8Mark", "\xEF\xBB\xBF" + kLyric, Encoding::kUtf8},
        TextCase{"Utf16LeMark", "\xFF\xFE" + In("UTF-16LE", kLyric), Encoding::kUtf16Le},
        TextCase{"Utf16BeMark", "\xFE\xFF" + In("UTF-16BE", kLyric), Encoding::kUtf16Be},
        // 小说 in GBK, D0 A1 CB B5, is also valid UTF-8 ("С˵"), which reads as nonsense.
        TextCase{"GbkThatIsValidUtf8", In("GBK", "小说"), Encoding::kCp936},
        TextCase{"Utf8Chinese", kLyric, Encoding::kUtf8},
        TextCase{"Utf8Russian", "Привет, мир", Encoding::kUtf8},
        TextCase{"Utf8French", "Un café, s'il vous plaît", Encoding::kUtf8},
        // Every Big5 pair here is a valid GBK pair too, and the other way round.
        TextCase{"Big5ThatIsValidGbk", In("BIG5", kLyricHant), Encoding::kCp950},
        TextCase{"GbkThatIsValidBig5", In("GBK", kLyric), Encoding::kCp936},
        TextCase{"TwoCharacters", In("GBK", "你好"), Encoding::kCp936},
        TextCase{"Gb18030FourBytes", In("GB18030", "€ 𠀀 " + kLyric), Encoding::kGb18030},
        TextCase{"Ascii", "[ti:Song]\r\n", Encoding::kUtf8}));

TEST(Detect, CandidatesThatReadTheSameAreOneAndTheFirstListedWins) {
  const std::string gbk = In("GBK", kLyric);
  const Verdict verdict = Told(gbk);
  ASSERT_TRUE(verdict.Told());
  EXPECT_EQ(verdict.same_text, (std::vector{Encoding::kCp936, Encoding::kGb18030}));
  const Verdict preferred = Told(gbk, {Encoding::kGb18030, Encoding::kCp936});
  EXPECT_EQ(preferred.encoding, Encoding::kGb18030);
  EXPECT_EQ(preferred.same_text, (std::vector{Encoding::kGb18030, Encoding::kCp936}));
}

TEST(Detect, OnlyTheCandidatesListedAreWeighed) {
  const std::string japanese = In("CP932", "今日は良い天気ですね。散歩に行きましょう。");
  const Verdict verdict = Told(japanese, {Encoding::kUtf8, Encoding::kCp936, Encoding::kCp932});
  ASSERT_TRUE(verdict.Told());
  EXPECT_EQ(verdict.encoding, Encoding::kCp932);
  // Without cp932, its bytes read as unlikely Chinese: not told.
  EXPECT_FALSE(Told(japanese).Told());
  EXPECT_EQ(Told(In("BIG5", kLyricHant), {Encoding::kUtf8, Encoding::kCp936}).doubt,
            Doubt::kImplausible);
}

TEST(Detect, UncertainTexts) {
  struct Case {
    const char* name;
    std::string bytes;
    Doubt doubt;
  };
  const Case cases[] = {
      {"Latin1", "caf\xE9 cr\xE8me", Doubt::kNoReading},
      {"NulBytes", "text\0more"s, Doubt::kBinary},
      {"ControlBytes", "a\x01\x02", Doubt::kBinary},
      {"Elf",
       "\x7F"
       "ELF\x02\x01\x01",
       Doubt::kBinary},
      {"Png", "\x89PNG\r\n\x1A\n", Doubt::kBinary},
      {"MarkBeforeBinary", "\xFE\xFF\x00\x01\x00\x02"s, Doubt::kBinary},
      {"Utf8MarkBeforeGbk", "\xEF\xBB\xBF" + In("GBK", kLyric), Doubt::kNoReading},
      // One GBK character (围) that is also one Greek letter in UTF-8 (Χ):
      // neither reading is likelier by the margin.
      {"OneCharacterEitherWay", In("GBK", "围 "), Doubt::kTie},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Told(c.bytes).doubt, c.doubt) << c.name;
  }
  const Verdict tie = Told(In("GBK", "围 "));
  EXPECT_EQ(tie.between.size(), 2u);
  // EUC-KR's hangul read as GBK's common hanzi: the encoding that is not a
  // candidate reads it likelier, so it is not told.
  const Verdict korean = Told(In("CP949", "CAPS) 실패"));
  EXPECT_EQ(korean.doubt, Doubt::kTie);
  EXPECT_EQ(korean.between, (std::vector{Encoding::kCp936, Encoding::kCp949}));
  // Longer, it reads as unlikely Chinese.
  EXPECT_EQ(Told(In("CP949", "설정 파일을 열 수 없습니다. 다시 시도하십시오.")).doubt,
            Doubt::kImplausible);
}

TEST(Detect, ACharacterCutOffByTheEndOfWhatIsLookedAtCountsOnlyAtTheEnd) {
  const std::string gbk = In("GBK", kLyric);
  const std::string cut = gbk + "\xC4";  // the lead byte of 你
  EXPECT_EQ(Detect(cut, false, detection::DefaultCandidates()).encoding, Encoding::kCp936);
  EXPECT_FALSE(Detect(cut, true, detection::DefaultCandidates()).Told());
}

}  // namespace
