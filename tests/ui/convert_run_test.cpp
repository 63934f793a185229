// The Convert command driven through the window as a user would: its refusals,
// its notices, its counts, what it writes, and that no source file ever changes.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include "convert_run_fixture.h"

namespace {

using test::ConvertRun;
using test::kMissing;
using test::Notice;
using test::Summary;
using Notices = std::vector<Notice>;

// Each test arranges the two panels and the files, clicks the button through Convert, and checks
// the notices in order, the written bytes and the panels' state afterwards. Start leaves both
// panels on one folder, which the run refuses; StartWith sets them on separate ones. Files removed
// after the window has listed them show how a run treats a stale list, where the highlighted file
// is handled differently from the others. The last two tests act from inside the notice handler,
// while the run is still under way.
TEST_F(ConvertRun, SameDirectoryIsRefused) {
  test::WriteFile(dir_ / "a.txt", "abc");
  Start();
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{"请选择不同的目标路径", "提示"}}));
  EXPECT_EQ(test::ReadFile(dir_ / "a.txt"), "abc");
}

TEST_F(ConvertRun, SameDirectoryThroughALinkIsRefused) {
  StartWith({{"a.txt", "abc"}});
  const std::string link = dir_ / "link";
  ASSERT_EQ(::symlink(src_.c_str(), link.c_str()), 0);
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(link));
  // The two paths differ as text, so the refusal has to come from comparing the folders they lead
  // to.
  ASSERT_NE(form_->DFileLB->Directory(), form_->SFileLB->Directory());
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{"请选择不同的目标路径", "提示"}}));
}

TEST_F(ConvertRun, DirectoriesDifferingOnlyInCaseAreDifferent) {
  StartWith({{"a.txt", "abc"}});
  // Here a comparison that ignored case would refuse a valid destination.
  const std::string upper = dir_ / "SRC";
  ASSERT_EQ(::mkdir(upper.c_str(), 0755), 0);
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(upper));
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{Summary(1, 0)}));
  // The literal is split because "\xFEa" would read the a as another hex digit. The length is
  // given because of the zeros: 2 bytes of mark and 3 letters of 2 bytes make 8.
  EXPECT_EQ(test::ReadFile(upper + "/a.txt"), std::string("\xFF\xFE"
                                                          "a\0b\0c\0",
                                                          8));
}

TEST_F(ConvertRun, NoTextFilesWithTheFilterOff) {
  StartWith({{"d.doc", "x"}});
  // d.doc is listed when the run starts; the run puts the filter back on, which empties the list.
  form_->STxtCheckBox->setChecked(false);
  ASSERT_EQ(form_->SFileLB->count(), 1);
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{"没有可转换的文件", "提示"}}));
  EXPECT_TRUE(form_->STxtCheckBox->isChecked());
  EXPECT_EQ(test::Text(form_->SSumLB), "文件总数: 0");
  EXPECT_EQ(test::ListDirectory(out_), "");
}

TEST_F(ConvertRun, ConvertsEveryListedFileAndRefusesUnicodeOnes) {
  // c.INI passes the filter despite its capitals, while d.doc is left out and counts neither as
  // success nor as failure.
  StartWith({{"a.txt", "\xC4\xE3"},
             {"b.lrc",
              "\xFF\xFE"
              "x\0"},
             {"c.INI", "[s]\r\n"},
             {"d.doc", "x"}});
  // Longer than the 4 bytes that replace it, so any old tail left behind would show.
  test::WriteFile(out_ + "/a.txt", std::string(100, 'x'));  // replaced
  form_->DTxtCheckBox->setChecked(false);
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{src_ + "/b.lrc\n是unicode文件", "提示"}, Summary(2, 1)}));
  EXPECT_EQ(
      test::FolderContents(out_),
      (std::map<std::string, std::string>{
          {"a.txt", "\xFF\xFE\x60\x4F"}, {"c.INI", std::string("\xFF\xFE[\0s\0]\0\r\0\n\0", 12)}}));
  // The destination panel ends on the text filter, listing the new files.
  EXPECT_TRUE(form_->DTxtCheckBox->isChecked());
  EXPECT_EQ(form_->DFileLB->Mask(), "*.txt;*.lrc;*.ini");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 2");
}

TEST_F(ConvertRun, HighlightedFileGoneStopsTheRunThere) {
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
  // Index 2 is c.txt: a.txt and b.txt are written, d.txt is never tried, and the missing file is
  // not counted as a failure.
  form_->SFileLB->SetItemIndex(2);
  ASSERT_EQ(::unlink((src_ + "/c.txt").c_str()), 0);
  // TearDown compares the folder with this snapshot; the earlier one still holds c.txt and would
  // fail the test.
  before_ = test::TakeSnapshot(src_);  // as arranged, before the run
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kMissing, Summary(2, 0)}));
  EXPECT_EQ(test::ListDirectory(out_), "a.txt b.txt");
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 2");
}

TEST_F(ConvertRun, HighlightedDirectoryOfThatNameCountsAsGone) {
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}});
  form_->SFileLB->SetItemIndex(1);
  ASSERT_EQ(::unlink((src_ + "/b.txt").c_str()), 0);
  // A check that the name merely exists would pass here; the run has to look for a file.
  ASSERT_EQ(::mkdir((src_ + "/b.txt").c_str(), 0755), 0);
  before_ = test::TakeSnapshot(src_);  // as arranged, before the run
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kMissing, Summary(1, 0)}));
}

TEST_F(ConvertRun, OtherFileGoneIsAFailureAndTheRunGoesOn) {
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
  // The highlighted a.txt is still there, so the missing b.txt costs one failure and c.txt is
  // still converted.
  form_->SFileLB->SetItemIndex(0);
  ASSERT_EQ(::unlink((src_ + "/b.txt").c_str()), 0);
  before_ = test::TakeSnapshot(src_);  // as arranged, before the run
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kMissing, Summary(2, 1)}));
  EXPECT_EQ(test::ListDirectory(out_), "a.txt c.txt");
}

TEST_F(ConvertRun, PointerIsBusyWhileConvertingOnly) {
  StartWith({{"a.txt", "\xFF\xFE"}});
  std::vector<int> shapes;  // the pointer when each notice came
  convert::SetMessageBoxHandler([&](const std::string&, const std::string&) {
    const QCursor* cursor = QApplication::overrideCursor();
    shapes.push_back(cursor ? cursor->shape() : -1);
  });
  Convert();
  // The refusal comes in mid-run under the busy pointer; by the summary the override is gone,
  // recorded as -1.
  EXPECT_EQ(shapes, (std::vector<int>{Qt::BusyCursor, -1}));
}

TEST_F(ConvertRun, NoRunStartsInsideARun) {
  StartWith({{"a.txt", "\xFF\xFE"}, {"b.txt", "b"}});
  int notices = 0;
  convert::SetMessageBoxHandler([&](const std::string&, const std::string&) {
    ++notices;
    // The handler clicks at the summary too, so a new run must still be barred then; one that
    // started would add its own notices to the count.
    form_->ConvertBtn->click();  // a second click while a notice is open
  });
  Convert();
  EXPECT_EQ(notices, 2);  // the first run's refusal and its summary, nothing more
  EXPECT_EQ(test::ListDirectory(out_), "b.txt");
}

}  // namespace
