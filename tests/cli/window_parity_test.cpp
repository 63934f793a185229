// The command against the window's own run on the same folders: the same files
// written with the same bytes, the same failures with the same notices, the
// same counts.

#include <sys/stat.h>

#include "cli_support.h"
#include "ui/convert_run_fixture.h"

namespace {

using test::Finished;

// The notice of each of the command's lines: what follows the path, if any.
std::vector<std::string> CommandNotices(const std::string& err) {
  std::vector<std::string> notices;
  for (const std::string& line : test::Lines(err)) {
    if (!line.starts_with("quillmere-convert: ")) continue;
    const std::size_t colon = line.rfind(": ");
    notices.push_back(line.substr(colon + 2));
  }
  return notices;
}

class WindowParity : public test::ConvertRun {
 protected:
  // The window converts src_ into out_, the command src_ into cli_; both ends
  // must agree.
  void ConvertBothWays(const std::string& destination_file = {}) {
    ASSERT_EQ(::mkdir(cli_.c_str(), 0755), 0);
    if (!destination_file.empty()) {
      // A read-only file already in both destinations: refused by both.
      for (const std::string& folder : {out_, cli_}) {
        test::WriteFile(folder + "/" + destination_file, "kept");
        ASSERT_EQ(::chmod((folder + "/" + destination_file).c_str(), 0444), 0);
      }
    }
    Convert();
    const Finished run = test::RunConvert({"-j", "1", src_, cli_});

    std::vector<std::string> window_notices;
    std::string window_summary;
    for (const test::Notice& notice : notices_.notices()) {
      if (notice.caption == "转换完成") {
        window_summary = notice.text + "\n";
      } else {
        window_notices.push_back(notice.text.substr(notice.text.rfind('\n') + 1));
      }
    }
    EXPECT_EQ(CommandNotices(run.err), window_notices);
    EXPECT_TRUE(run.err.ends_with(window_summary)) << run.err;
    EXPECT_EQ(run.status, window_notices.empty() ? 0 : 1);
    EXPECT_EQ(test::TreeContents(cli_), test::TreeContents(out_));
  }

  std::string cli_ = dir_ / "cli";
};

TEST_F(WindowParity, MixedFolder) {
  StartWith({{"a.txt", test::GbkText(3000, 12)},
             {"b.LRC",
              "\xFF\xFE"
              "a\0"},
             {"c.ini", "\xFE\xFF\0a"},
             {"d.txt", "\xEF\xBB\xBF\xC4\xE3"},
             {"e.txt", ""},
             {"f.txt", std::string("a\0\xC4\xE3", 4)},
             {"g.TXT", "\x81"},
             {"h.txt", "kept or not"},
             {".hidden.txt", "x"},
             {"i.doc", "x"},
             {"large.txt", test::GbkText(3 << 20, 13)}});
  ConvertBothWays("h.txt");
}

TEST_F(WindowParity, LinksAndFolders) {
  StartWith({{"a.txt", "a"}});
  ASSERT_EQ(::mkdir((src_ + "/sub.txt").c_str(), 0755), 0);  // a folder is not a file
  ASSERT_EQ(::symlink("a.txt", (src_ + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (src_ + "/dangling.txt").c_str()), 0);
  before_ = test::TakeSnapshot(src_);
  form_->STxtCheckBox->setChecked(false);  // re-listed by the run, with the links
  ConvertBothWays();
}

TEST_F(WindowParity, NothingToConvert) {
  StartWith({{"a.doc", "x"}});
  Convert();
  const Finished run = test::RunConvert({src_, cli_});
  ASSERT_EQ(notices_.notices().size(), 1u);
  EXPECT_EQ(run.err, "quillmere-convert: " + notices_.notices()[0].text + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(test::Exists(cli_));
}

TEST_F(WindowParity, SameFolder) {
  StartWith({{"a.txt", "x"}});
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(src_));
  Convert();
  const Finished run = test::RunConvert({src_, src_});
  ASSERT_EQ(notices_.notices().size(), 1u);
  EXPECT_EQ(run.err, "quillmere-convert: " + notices_.notices()[0].text + "\n");
  EXPECT_EQ(run.status, 2);
}

}  // namespace
