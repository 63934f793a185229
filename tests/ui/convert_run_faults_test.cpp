// Conversion runs under faults and awkward names: the notices, the counts, what
// is left in the destination, and that no source file changes.

#include <sys/stat.h>

#include <filesystem>

#include "convert_run_fixture.h"

namespace {

using test::ConvertRun;
using test::Notice;
using test::Summary;
using Notices = std::vector<Notice>;

// Each test fills the source folder with StartWith, puts an obstacle or an odd name in the way,
// runs Convert and compares the notices in order, the closing one holding successes, then
// failures. A file that fails adds one notice and one failure, and the run goes on to the next.
TEST_F(ConvertRun, DestinationRemovedDuringTheRun) {
  StartWith({{"a.txt", "a"}, {"b.txt", "\xFF\xFE"}, {"c.txt", "c"}, {"d.txt", "d"}});
  convert::SetMessageBoxHandler([&](const std::string& text, const std::string& caption) {
    notices_.notices_for_test().push_back({text, caption});
    // a.txt was written before the folder went and still counts as the one success; b.txt is
    // refused, and c.txt and d.txt have no folder to be created in, so three fail.
    if (text.ends_with("是unicode文件")) std::filesystem::remove_all(out_);
  });
  Convert();
  const Notice create_failed{"新建文件失败", "提示"};
  EXPECT_EQ(
      notices_.notices(),
      (Notices{
          {src_ + "/b.txt\n是unicode文件", "提示"}, create_failed, create_failed, Summary(1, 3)}));
  EXPECT_FALSE(test::Exists(out_));
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 0");
}

TEST_F(ConvertRun, DestinationNameTakenByADirectory) {
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}});
  // A directory cannot be opened or replaced as a file even by root, whom a read-only folder would
  // not stop.
  ASSERT_EQ(::mkdir((out_ + "/a.txt").c_str(), 0755), 0);
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{"新建文件失败", "提示"}, Summary(1, 1)}));
  EXPECT_TRUE(std::filesystem::is_directory(out_ + "/a.txt"));
  EXPECT_EQ(test::ListDirectory(out_), "a.txt b.txt");
}

TEST_F(ConvertRun, AwkwardNamesConvertToTheSameName) {
  const std::string not_utf8 = "\xB8\xE8\xB4\xCA.lrc";  // 歌词 in GBK
  const std::map<std::string, std::string> files = {
      {"with space.txt", "a"}, {"歌词.lrc", "b"},      {"new\nline.txt", "c"},
      {"-rf.ini", "d"},        {not_utf8, "\xFE\xFF"}, {"<i>x&amp;.txt", "e"}};
  StartWith(files);
  Convert();
  // The notice shows the GBK name decoded, so it reads like the UTF-8 file 歌词.lrc, which converts.
  EXPECT_EQ(notices_.notices(),
            (Notices{{src_ + "/歌词.lrc\n是unicode文件", "提示"}, Summary(5, 1)}));
  for (const auto& [name, bytes] : files) {
    if (name == not_utf8) {
      EXPECT_FALSE(test::Exists(out_ + "/" + name));
    } else {
      // Each content is one ASCII letter, so "a" becomes FF FE 61 00.
      EXPECT_EQ(test::ReadFile(out_ + "/" + name), "\xFF\xFE" + bytes + std::string(1, '\0'))
          << name;
    }
  }
}

TEST_F(ConvertRun, TenThousandFiles) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 10000; ++i) files["song" + std::to_string(i) + ".lrc"] = "\xC4\xE3";
  StartWith(files, "size=64m");
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{Summary(10000, 0)}));
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 10000");
  EXPECT_EQ(test::FolderContents(out_).size(), 10000u);
  // C4 E3 is 你 in GBK, U+4F60, stored low byte first as 60 4F.
  EXPECT_EQ(test::ReadFile(out_ + "/song9999.lrc"), "\xFF\xFE\x60\x4F");
}

}  // namespace
