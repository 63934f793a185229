// Conversion runs onto volumes of other kinds, through the window: an exFAT stick
// that ignores letter case, the source folder seen through a mirror, a disk whose
// write fails only when flushed, a stick unmounted while the window shows it, and
// a link in the destination folder that leads to another source.

#include <sys/stat.h>
#include <unistd.h>

#include "convert_run_fixture.h"
#include "support/overfull_disk.h"
#include "support/reference_units.h"
#include "support/scratch_mount.h"
#include "support/tmpfs_mount.h"

namespace {

using test::ConvertRun;
using test::FileSystem;
using test::Notice;
using test::ScratchMount;
using test::Summary;
using Notices = std::vector<Notice>;

const Notice kCreateFailed{"新建文件失败", "提示"};
const Notice kSameFolder{"请选择不同的目标路径", "提示"};

// Song.lrc and song.lrc are one file on the stick: the first is written, the
// second refused, and the summary says so.
TEST_F(ConvertRun, NamesDifferingInCaseOntoAnExfatStick) {
  StartWith({{"Song.lrc", "first"}, {"song.lrc", "second"}, {"other.txt", "x"}});
  const std::string stick = dir_ / "stick";
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(stick));
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kCreateFailed, Summary(2, 1)}));
  EXPECT_EQ(test::FolderContents(stick),
            (std::map<std::string, std::string>{{"Song.lrc", test::ReferenceFile("first")},
                                                {"other.txt", test::ReferenceFile("x")}}));
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 2");
}

// The same names onto a folder that tells case apart are two files.
TEST_F(ConvertRun, NamesDifferingInCaseOntoAFolderThatTellsThemApart) {
  StartWith({{"Song.lrc", "first"}, {"song.lrc", "second"}});
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{Summary(2, 0)}));
  EXPECT_EQ(test::ReadFile(out_ + "/song.lrc"), test::ReferenceFile("second"));
}

TEST_F(ConvertRun, DestinationLinkToAnotherSourceIsRefused) {
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}});
  ASSERT_EQ(::symlink("../src/b.txt", (out_ + "/a.txt").c_str()), 0);
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kCreateFailed, Summary(1, 1)}));
  EXPECT_EQ(test::ReadFile(out_ + "/b.txt"), test::ReferenceFile("b"));
}

// The source folder seen through bindfs: same names, another device.
TEST_F(ConvertRun, SourceFolderThroughABindfsMirrorIsRefused) {
  StartWith({{"a.txt", "a"}, {"b.lrc", "b"}});
  const std::string mirror = dir_ / "mirror";
  ASSERT_EQ(::mkdir(mirror.c_str(), 0755), 0);
  const ScratchMount mount(FileSystem::kBindfsMirror, src_, mirror);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(mirror));
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kSameFolder}));
}

// On an exFAT stick, LYRICS and Lyrics are one folder with two inode numbers.
TEST_F(ConvertRun, SameFolderSpelledOtherwiseOnAnExfatStickIsRefused) {
  const std::string stick = dir_ / "stick";
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  const std::string lyrics = stick + "/Lyrics";
  ASSERT_EQ(::mkdir(lyrics.c_str(), 0755), 0);
  test::WriteFile(lyrics + "/a.lrc", "a");
  test::WriteFile(lyrics + "/b.lrc", "b");
  const test::Snapshot before = test::TakeSnapshot(lyrics);
  StartIn(lyrics);
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(stick + "/LYRICS"));
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{kSameFolder}));
  EXPECT_EQ(test::TakeSnapshot(lyrics), before);
  form_.reset();
}

// An ext4 image on a tmpfs too small for it: writing and closing succeed, and
// the failure shows only when the run flushes the file system.
TEST_F(ConvertRun, WriteFailingOnlyWhenFlushedIsReported) {
  StartWith({{"big.txt", std::string(12 << 20, 'a')}, {"small.txt", "b"}});
  const test::OverfullDisk overfull(dir_.path());
  if (!overfull.mounted()) GTEST_SKIP() << overfull.error();
  const std::string& disk = overfull.path();
  ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(disk));
  Convert();
  EXPECT_EQ(notices_.notices(), (Notices{{"写入文件失败", "提示"}, Summary(2, 1)}));
  form_.reset();
}

// The stick is unmounted lazily (umount -l) while the window shows it: the run
// converts nothing, and the panels show where files would now go.
TEST_F(ConvertRun, DestinationUnmountedWhileShownConvertsNothing) {
  const std::string stick = dir_ / "stick";
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  test::TmpfsMount mount(stick, "size=1m");
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  test::WriteFile(stick + "/old.txt", "x");
  StartWith({{"a.txt", "a"}, {"b.txt", "b"}});  // the drive selectors list the stick
  form_->DDriveCB->SetDrive(stick);
  ASSERT_EQ(form_->DFileLB->Directory(), stick);
  ASSERT_EQ(form_->DDriveCB->Drive(), stick);
  ASSERT_EQ(test::Text(form_->DSumLB), "文件总数: 1");
  mount.Detach();

  Convert();
  EXPECT_EQ(notices_.notices(), Notices{});
  EXPECT_EQ(test::ListDirectory(stick), "");
  EXPECT_EQ(form_->DFileLB->Directory(), stick);
  EXPECT_NE(form_->DDriveCB->Drive(), stick);
  EXPECT_EQ(test::Text(form_->DSumLB), "文件总数: 0");
  form_.reset();
}

}  // namespace
