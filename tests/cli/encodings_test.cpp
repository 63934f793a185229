// -f and -t: each encoding into each form in folder runs, against iconv; what
// is replaced, named and counted; --strict for files and for the filter; the
// filter with characters split between reads; --list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"
#include "support/temp_dir.h"

namespace {

using test::CommandProcess;
using test::Finished;
using test::RunConvert;

constexpr const char* kChinese = "歌词 [00:12.50] 小说，第一章\r\n";

struct FormCase {
  const char* name;
  std::vector<std::string> options;
  const char* charset;  // iconv's name for the source's encoding
  std::string text;     // UTF-8, written in charset, after mark
  std::string mark;     // the source's own mark, if any
  const char* to;       // iconv's name for the output's form
  std::string out_mark;
};
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

class EachForm : public ::testing::TestWithParam<FormCase> {};

// Two files, one of them long (more than one block), converted as iconv
// converts them, under the output's mark.
TEST_P(EachForm, FolderRunAsIconvConverts) {
  const FormCase& c = GetParam();
  std::string long_text;
  while (long_text.size() < (600u << 10)) long_text += c.text;
  test::TempDir dir;
  const std::string a = c.mark + test::Iconv("UTF-8", c.charset, c.text);
  const std::string b = c.mark + test::Iconv("UTF-8", c.charset, long_text);
  test::WriteTree(dir.path(), {{"src/a.txt", a}, {"src/sub/b.txt", b}});
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"-r", "-j", "2", dir / "src", dir / "out"});
  const Finished run = RunConvert(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, test::SummaryLines(2, 0));
  EXPECT_TRUE(test::ReadFile(dir / "out/a.txt") == c.out_mark + test::Iconv("UTF-8", c.to, c.text));
  EXPECT_TRUE(test::ReadFile(dir / "out/sub/b.txt") ==
              c.out_mark + test::Iconv("UTF-8", c.to, long_text));
}

const std::string kLe = "\xFF\xFE", kBe = "\xFE\xFF", kUtf8Mark = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Cases, EachForm,
    ::testing::Values(
        FormCase{"Cp936ToUtf8", {"-t", "utf-8"}, "CP936", kChinese, "", "UTF-8", ""},
        FormCase{"Gb18030ToUtf8Bom",
                 {"-f", "GB18030", "-t", "utf-8-bom"},
                 "GB18030",
                 "笑脸😀 和 𠀀 ︐ ḿ\r\n",
                 "",
                 "UTF-8",
                 kUtf8Mark},
        FormCase{"Big5ToUtf16Be",
                 {"--from-code=big5", "--to-code=utf-16be"},
                 "CP950",
                 "舊檔案，繁體中文\r\n",
                 "",
                 "UTF-16BE",
                 kBe},
        FormCase{"ShiftJisToUtf16Le",
                 {"-f", "sjis"},
                 "CP932",
                 "歌詞・カタカナ ｶﾀｶﾅ\r\n",
                 "",
                 "UTF-16LE",
                 kLe},
        FormCase{"Cp949ToUtf8",
                 {"-f", "euc-kr", "-t", "utf-8"},
                 "CP949",
                 "가사 한국어\r\n",
                 "",
                 "UTF-8",
                 ""},
        // A Unicode source is read in the form its mark says; a mark is not text.
        FormCase{"Utf8WithMarkToUtf16Le",
                 {"-f", "utf-8"},
                 "UTF-8",
                 kChinese,
                 kUtf8Mark,
                 "UTF-16LE",
                 kLe},
        FormCase{"Utf16LeWithMarkToUtf8",
                 {"-f", "utf-8", "-t", "utf-8"},
                 "UTF-16LE",
                 "歌词😀\r\n",
                 kLe,
                 "UTF-8",
                 ""},
        FormCase{
            "Utf16BeToUtf16Le", {"-f", "utf-16be"}, "UTF-16BE", "歌词😀\r\n", "", "UTF-16LE", kLe},
        // Already in the output's form: written unchanged.
        FormCase{
            "Utf8Unchanged", {"-f", "utf-8", "-t", "utf-8"}, "UTF-8", kChinese, "", "UTF-8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that map to nothing: converted all the same, each file named with how
// many were replaced, and the files counted in the summary; code page 936 text
// with four-byte GB18030 sequences is told that -f gb18030 reads it.
TEST(Replacements, NamedAfterEachFileAndCountedInTheSummary) {
  test::TempDir dir;
  const std::string gb18030 = test::Iconv("UTF-8", "GB18030", "笑脸😀");
  test::WriteTree(dir.path(), {{"src/a.txt", "ok"},
                               {"src/b.txt",
                                "a\x81\x20"
                                "b\xC4"},
                               {"src/c.txt", gb18030}});
  const Finished run = RunConvert({"-j", "1", dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quillmere-convert: " + dir / "src/b.txt" + ": 有 2 处字节无法转换，已替换\n" +
                         "quillmere-convert: " + dir / "src/c.txt" +
                         ": 有 2 处字节无法转换，已替换（含 GB18030 的四字节序列，可用 -f gb18030 "
                         "读取）\n" +
                         test::SummaryLines(3, 0) + "有 2 个文件含无法转换的字节\n");
  EXPECT_EQ(test::ReadFile(dir / "out/b.txt"), std::string("\xFF\xFE"
                                                           "a\0?\0b\0?\0",
                                                           10));

  const Finished read_right = RunConvert({"-f", "gb18030", dir / "src/c.txt", dir / "c.txt"});
  EXPECT_EQ(read_right.status, 0);
  EXPECT_EQ(read_right.err, "");
}

// UTF-8 into UTF-8: valid text is written as it is, block after block (its
// characters cut by blocks' ends), and only a broken sequence is replaced.
TEST(Replacements, BrokenUtf8InALongUtf8TextIsReplacedAlone) {
  std::string valid;
  while (valid.size() < (700u << 10)) valid += kChinese;
  const std::string broken = valid + "\xE6\xAD" + valid;
  const Finished run = RunConvert({"-f", "utf-8", "-t", "utf-8-bom", "-", "-"}, broken);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out == "\xEF\xBB\xBF" + valid + "\xEF\xBF\xBD" + valid);
  EXPECT_EQ(run.err, "quillmere-convert: -: 有 1 处字节无法转换，已替换\n");
}

// --strict: a file with such bytes fails and its old destination stays; the
// others are written.
TEST(Strict, AFileWithBytesThatMapToNothingIsNotWritten) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"src/a.txt", "ok"}, {"src/b.txt", "a\xC4"}, {"out/b.txt", "old"}});
  const Finished run = RunConvert({"--strict", "-t", "utf-8", dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + dir / "src/b.txt" +
                         ": 有无法转换的字节，未写入（--strict）\n" + test::SummaryLines(1, 1));
  EXPECT_EQ(test::ReadFile(dir / "out/b.txt"), "old");
  EXPECT_EQ(test::ReadFile(dir / "out/a.txt"), "ok");
  EXPECT_EQ(test::ListDirectory(dir / "out"), "a.txt b.txt") << "no temporary file is left";
}

// The filter has written what came before already: it stops at the first such
// byte, says that its output is cut short, and ends with 1.
TEST(Strict, TheFilterStopsAtTheFirstByteThatMapsToNothing) {
  const std::string good(100000, 'a');
  const Finished run = RunConvert({"--strict", "-t", "utf-8", "-", "-"}, good +
                                                                             "\xC4\xE3"
                                                                             "b\x81\x20"
                                                                             "c" +
                                                                             good);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out == good + "你b") << run.out.size();
  EXPECT_EQ(run.err, "quillmere-convert: -: 有无法转换的字节，输出不完整（--strict）\n");
}

// Each piece is read alone, so that characters of every length are split
// between reads at every place: decoded once, as iconv decodes them.
TEST(Filter, CharactersSplitBetweenReadsInEveryEncoding) {
  const struct {
    const char* from;
    const char* charset;
    const char* text;
  } cases[] = {{"gb18030", "GB18030", "笑脸😀 和 𠀀 ︐\r\n"},
               {"utf-8", "UTF-8", "歌词😀 ascii\r\n"},
               {"utf-16le", "UTF-16LE", "歌词😀 ascii\r\n"},
               {"cp932", "CP932", "歌詞・ｶﾀｶﾅ\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string text = test::Iconv("UTF-8", c.charset, c.text);
    for (std::size_t piece : {1u, 3u}) {
      CommandProcess process(test::ConvertProgram(), {"-f", c.from, "-t", "utf-8", "-", "-"});
      for (std::size_t at = 0; at < text.size(); at += piece) {
        ASSERT_TRUE(process.Write(std::string_view(text).substr(at, piece)));
        ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.InputPending() == 0; }));
      }
      const Finished run = process.Wait();
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, c.text) << "pieces of " << piece;
    }
  }
}

TEST(List, EveryEncodingWithItsAliasesAndTheForms) {
  const Finished run = RunConvert({"-l"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "cp936 gbk windows-936\n"
            "gb18030\n"
            "cp950 big5 windows-950\n"
            "cp932 shift_jis sjis windows-31j\n"
            "cp949 uhc euc-kr windows-949\n"
            "utf-8 utf8\n"
            "utf-16le utf16le\n"
            "utf-16be utf16be\n"
            "-t: utf-16le utf-8 utf-8-bom utf-16be\n");
}

}  // namespace
