// -f auto: each file read in the encoding told among --candidates, or named and
// left when it cannot be told; a source whose later bytes the encoding told
// does not read; the summary's counts, the dry run's decisions, the filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"
#include "support/temp_dir.h"
#include "zip_file.h"

namespace {

using test::Finished;
using test::RunConvert;

// Sixty bytes in UTF-8 and 44 in GBK: ten ASCII characters, sixteen Chinese ones of three bytes or
// two, and CR LF.
const std::string kLyric = "[00:12.50]今天天气很好，我们去公园散步吧。\r\n";
// The same sentence in traditional characters, for the samples written in Big5.
const std::string kLyricHant = "[00:12.50]今天天氣很好，我們去公園散步吧。\r\n";

// Adds whole copies, so no character is cut and the result may run past bytes by less than one
// copy. An empty text would never end the loop.
std::string Repeated(const std::string& text, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += text;
  return out;
}

// The sources that most tests here share, new for each test: five files whose encoding can be told
// and two, binary.txt and later_broken.txt, that must be refused. long_gbk repeats the lyric to
// 122880 bytes of UTF-8, 2048 copies, which make 2048 * 44 = 90112 bytes of GBK. That is past
// 65536, so whatever is appended to it lies beyond the part the encoding is told from.
struct Tree {
  test::TempDir dir;
  // More than the 64 KiB the encoding is told from.
  const std::string long_gbk = test::Iconv("UTF-8", "GBK", Repeated(kLyric, 120 << 10));
  // long_gbk is a member with an initializer, so it is complete before this body appends to it.
  Tree() {
    // The binary sample ends in a NUL, so its length of 8 is given, or the string would stop at 7
    // bytes. Its literal is split after \x7F because the E of ELF would be read as another hex
    // digit.
    test::WriteTree(dir.path(),
                    {{"src/gbk.txt", test::Iconv("UTF-8", "GBK", kLyric)},
                     {"src/big5.txt", test::Iconv("UTF-8", "BIG5", kLyricHant)},
                     {"src/utf8.txt", kLyric},
                     {"src/novel.txt", test::Iconv("UTF-8", "GBK", "小说")},
                     {"src/binary.txt", std::string("\x7F"
                                                    "ELF\x02\x01\x01\x00",
                                                    8)},
                     // GB18030's four-byte sequences only after the first 64 KiB: read as
                     // code page 936 until there, which reads the same, then as GB18030.
                     {"src/later_gb18030.txt", long_gbk + test::Iconv("UTF-8", "GB18030", "𠀀€")},
                     // A byte no candidate reads after the first 64 KiB.
                     {"src/later_broken.txt", long_gbk + "\x81 x"}});
  }
  std::string operator/(const char* path) const { return dir / path; }
};

TEST(Auto, EachFileInItsOwnEncodingAndTheUncertainOnesNamedAndLeft) {
  Tree tree;
  // One run over the whole folder: the two refused files make the status 1, yet the other five
  // must still be written.
  const Finished run = RunConvert({"-f", "auto", "-t", "utf-8", tree / "src", tree / "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(test::ReadFile(tree / "out/gbk.txt"), kLyric);
  EXPECT_EQ(test::ReadFile(tree / "out/big5.txt"), kLyricHant);
  EXPECT_EQ(test::ReadFile(tree / "out/utf8.txt"), kLyric);
  // Two characters, four bytes of GBK, are all there is to tell this encoding from.
  EXPECT_EQ(test::ReadFile(tree / "out/novel.txt"), "小说");
  // Compared inside EXPECT_TRUE so that a failure does not print the whole long text. The expected
  // bytes are iconv's reading of the entire source as GB18030, so the part before the first
  // four-byte sequence is checked too.
  EXPECT_TRUE(test::ReadFile(tree / "out/later_gb18030.txt") ==
              test::Iconv("GB18030", "UTF-8", test::ReadFile(tree / "src/later_gb18030.txt")));
  // A refused file leaves no output, not even an empty one or, for later_broken.txt, the part that
  // could be read.
  EXPECT_FALSE(test::Exists(tree / "out/binary.txt"));
  EXPECT_FALSE(test::Exists(tree / "out/later_broken.txt"));
  const std::string prefix = "quillmere-convert: ";
  // Standard error is compared whole, so a further message would fail here. The counts add up to
  // the seven files: cp936 read gbk.txt and novel.txt, gb18030, cp950 and utf-8 read one each,
  // which makes 5, and 2 were left.
  EXPECT_EQ(run.err, prefix + (tree / "src/binary.txt") + ": 无法判断编码（像是二进制文件）\n" +
                         prefix + (tree / "src/later_broken.txt") +
                         ": 无法判断编码（前 64 KiB 之后的字节不是 cp936或gb18030）\n" +
                         test::SummaryLines(5, 2) +
                         "按 cp936 读取 2 个\n按 gb18030 读取 1 个\n按 cp950 读取 1 个\n"
                         "按 utf-8 读取 1 个\n无法判断编码 2 个，未转换\n");
}

TEST(Auto, TheDryRunShowsEachDecision) {
  Tree tree;
  const Finished run = RunConvert({"-n", "-f", "auto", tree / "src", tree / "out"});
  // An encoding that cannot be told is a decision to show here, not a failure, so the status is 0
  // where the real run ends with 1.
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = test::Lines(run.out);
  // One line for each file, in the order of their names. The two later_ files take indexes 3 and
  // 4, which is why the checks below go from 2 to 5.
  ASSERT_EQ(lines.size(), 7u) << run.out;
  const auto line = [&](const char* name, const std::string& decision) {
    return (tree / "src/") + name + " -> " + (tree / "out/") + name + " (" + decision + ")";
  };
  EXPECT_EQ(lines[0], line("big5.txt", "cp950"));
  EXPECT_EQ(lines[1], line("binary.txt", "无法判断编码（像是二进制文件）"));
  EXPECT_EQ(lines[2], line("gbk.txt", "cp936"));
  EXPECT_EQ(lines[5], line("novel.txt", "cp936"));
  EXPECT_EQ(lines[6], line("utf8.txt", "utf-8"));
  // Must come before the runs without -n below, which are given this same folder as their
  // destination.
  EXPECT_FALSE(test::Exists(tree / "out"));
  const Finished json =
      RunConvert({"-n", "--json", "-f", "auto", tree / "src/big5.txt", tree / "out"});
  EXPECT_NE(json.out.find("\"action\":\"convert\",\"encoding\":\"cp950\""), std::string::npos)
      << json.out;
  // Without -n the record keeps what was asked for, auto, apart from the encoding that was found.
  const Finished written =
      RunConvert({"--json", "-f", "auto", tree / "src/big5.txt", tree / "out"});
  EXPECT_NE(written.out.find("\"from\":\"auto\""), std::string::npos) << written.out;
  EXPECT_NE(written.out.find("\"encoding\":\"cp950\""), std::string::npos) << written.out;
  // In JSON the refusal has a fixed code in place of the Chinese message.
  const Finished binary =
      RunConvert({"--json", "-f", "auto", tree / "src/binary.txt", tree / "out"});
  EXPECT_NE(binary.out.find("\"error\":\"read:uncertain-encoding\""), std::string::npos)
      << binary.out;
}

TEST(Auto, CandidatesInTheirOrderOfPreference) {
  Tree tree;
  // Both candidates read these two-byte characters alike, so the text must come out right with
  // gb18030 preferred.
  const Finished run = RunConvert({"-f", "auto", "--candidates", "gb18030,cp936", "-t", "utf-8",
                                   tree / "src/gbk.txt", tree / "out.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(tree / "out.txt"), kLyric);
  // Big5 among candidates without cp950: it reads as unlikely Chinese.
  const Finished big5 = RunConvert({"-f", "AUTO", "--candidates", "utf-8,gbk", "-t", "utf-8",
                                    tree / "src/big5.txt", tree / "out2.txt"});
  EXPECT_EQ(big5.status, 1);
  // AUTO in capitals is accepted, and the candidate given as gbk is named in the message by its
  // main name, cp936.
  EXPECT_NE(big5.err.find("无法判断编码（按 cp936 读出的不像文本）"), std::string::npos)
      << big5.err;
  EXPECT_FALSE(test::Exists(tree / "out2.txt"));
}

TEST(Auto, InPlaceEachFileOnceAndTheUncertainOnesLeft) {
  Tree tree;
  // Kept from before the run, since in place the source is also the destination.
  const std::string binary = test::ReadFile(tree / "src/binary.txt");
  const Finished run =
      RunConvert({"--in-place", "--backup", "-f", "auto", "-t", "utf-8", tree / "src"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(test::ReadFile(tree / "src/gbk.txt"), kLyric);
  EXPECT_EQ(test::ReadFile(tree / "src/big5.txt"), kLyricHant);
  EXPECT_EQ(test::ReadFile(tree / "src/binary.txt"), binary);
  // The backup holds the Big5 bytes from before the conversion.
  EXPECT_EQ(test::ReadFile(tree / "src/big5.txt~"), test::Iconv("UTF-8", "BIG5", kLyricHant));
  // A file that is not converted gets no backup either.
  EXPECT_FALSE(test::Exists(tree / "src/binary.txt~"));
  // Again: what is UTF-8 now is left, and only the uncertain ones fail again.
  const Finished again =
      RunConvert({"--in-place", "--backup", "-f", "auto", "-t", "utf-8", tree / "src"});
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_EQ(test::ReadFile(tree / "src/big5.txt"), kLyricHant);
  // Had the second run backed up the converted file, or taken the backup itself as a source, these
  // bytes would now be UTF-8.
  EXPECT_EQ(test::ReadFile(tree / "src/big5.txt~"), test::Iconv("UTF-8", "BIG5", kLyricHant));
  // The two are binary.txt and later_broken.txt, which the first run left as they were.
  EXPECT_NE(again.err.find("转换失败 2 个"), std::string::npos) << again.err;
}

TEST(Auto, AnArchivesEntriesEachInTheirOwn) {
  test::TempDir dir;
  test::WriteFile(dir / "songs.zip",
                  test::ZipFile({{"gbk.txt", test::Iconv("UTF-8", "GBK", kLyric)},
                                 {"big5.txt", test::Iconv("UTF-8", "BIG5", kLyricHant)},
                                 {"binary.txt", std::string("\x7F"
                                                            "ELF\x02\x01\x01\x00",
                                                            8)}}));
  const Finished run = RunConvert({"-f", "auto", "-t", "utf-8", dir / "songs.zip", dir / "out"});
  // One refused entry is enough for status 1, while the other two are still written.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(test::ReadFile(dir / "out/gbk.txt"), kLyric);
  EXPECT_EQ(test::ReadFile(dir / "out/big5.txt"), kLyricHant);
  EXPECT_FALSE(test::Exists(dir / "out/binary.txt"));
  EXPECT_NE(run.err.find("按 cp936 读取 1 个\n按 cp950 读取 1 个\n无法判断编码 1 个，未转换\n"),
            std::string::npos)
      << run.err;
  // The dry run lists the entries, whose encodings only reading the archive tells.
  const Finished plan = RunConvert({"-n", "-f", "auto", dir / "songs.zip", dir / "out2"});
  EXPECT_EQ(plan.status, 0) << plan.err;
  // A decision is printed in parentheses, as the folder's dry run shows, so a line without any
  // carries no encoding.
  EXPECT_EQ(plan.out.find('('), std::string::npos) << plan.out;
  const Finished json =
      RunConvert({"--json", "-f", "auto", "-t", "utf-8", dir / "songs.zip", dir / "out3"});
  EXPECT_NE(json.out.find("\"encoding\":\"cp950\""), std::string::npos) << json.out;
}

TEST(Auto, UsageErrors) {
  // In turn: a candidate that is not a known encoding, an empty list, candidates beside a fixed
  // -f, and candidates without -f.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-f", "auto", "--candidates", "cp936,latin1", "a", "b"},
           {"-f", "auto", "--candidates", "", "a", "b"},
           {"-f", "cp936", "--candidates", "cp936", "a", "b"},
           {"--candidates", "cp936", "a", "b"}}) {
    const Finished run = RunConvert(args);
    // Usage errors end with 2, apart from the 1 of a run whose files failed. The third argument
    // from the end is the value before a and b, such as cp936,latin1 at index 3 of 6, and tells
    // which case failed.
    EXPECT_EQ(run.status, 2) << args[args.size() - 3] << run.err;
  }
}

TEST(Auto, TheFilterTellsFromWhatItReads) {
  const Finished text =
      RunConvert({"-f", "auto", "-t", "utf-8", "-", "-"}, test::Iconv("UTF-8", "BIG5", kLyricHant));
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, kLyricHant);
  // The length is given because the first byte is NUL, which would otherwise make the input empty.
  const Finished binary =
      RunConvert({"-f", "auto", "-t", "utf-8", "-", "-"}, std::string("\0\1\2", 3));
  EXPECT_EQ(binary.status, 1);
  // Nothing may be written before the encoding is told, since a filter cannot take its output
  // back.
  EXPECT_TRUE(binary.out.empty());
  EXPECT_NE(binary.err.find("无法判断编码"), std::string::npos) << binary.err;
}

}  // namespace
