// quillmere-convert onto volumes of other kinds, through the run object the
// window uses: an exFAT stick that ignores letter case, the source folder seen
// through a mirror, a disk whose write fails only when flushed (--sync).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_support.h"
#include "command_process.h"
#include "support/overfull_disk.h"
#include "support/scratch_mount.h"
#include "support/snapshot.h"
#include "support/summary_text.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"

namespace {

using test::FileSystem;
using test::Finished;
using test::RunConvert;
using test::ScratchMount;

std::string Converted(std::string_view text) { return test::IconvConverted(text); }

class Volumes : public ::testing::Test {
 protected:
  Volumes() { EXPECT_EQ(::mkdir(src_.c_str(), 0755), 0); }
  std::string Folder(const std::string& name) {
    const std::string path = dir_ / name;
    EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
    return path;
  }

  test::TempDir dir_;
  std::string src_ = dir_ / "src";
};

TEST_F(Volumes, NamesDifferingInCaseOntoAnExfatStick) {
  const std::string stick = Folder("stick");
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  test::WriteTree(src_, {{"Song.lrc", "first"}, {"song.lrc", "second"}, {"other.txt", "x"}});
  const Finished run = RunConvert({"-j", "1", src_, stick});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + stick +
                         "/song.lrc: 新建文件失败: 是本次转换的源文件或已写入的文件\n" +
                         test::SummaryLines(2, 1));
  EXPECT_EQ(test::TreeContents(stick),
            (std::map<std::string, std::string>{{"Song.lrc", Converted("first")},
                                                {"other.txt", Converted("x")}}));
}

// Under -r, a destination subfolder that is a link to an exFAT stick ignores
// letter case though the destination folder does not: found out there too.
TEST_F(Volumes, NamesDifferingInCaseInASubfolderOnAnExfatStick) {
  const std::string stick = Folder("stick");
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  const std::string out = Folder("out");
  ASSERT_EQ(::symlink(stick.c_str(), (out + "/sub").c_str()), 0);
  test::WriteTree(src_, {{"sub/Song.lrc", "first"}, {"sub/song.lrc", "second"}});
  const Finished run = RunConvert({"-r", "-j", "1", src_, out});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + out +
                         "/sub/song.lrc: 新建文件失败: 是本次转换的源文件或已写入的文件\n" +
                         test::SummaryLines(1, 1));
  EXPECT_EQ(test::TreeContents(stick),
            (std::map<std::string, std::string>{{"Song.lrc", Converted("first")}}));
}

// DEST a FUSE mirror of a source subfolder (its files have inode numbers of
// their own): the probe shows which source folder it is, and no source is
// written over through it.
TEST_F(Volumes, AMirrorOfASourceSubfolderIsNeverWrittenOverASource) {
  test::WriteTree(src_, {{"a.txt", "top"}, {"sub/a.txt", "inner"}});
  const std::string mirror = Folder("mirror");
  const ScratchMount mount(FileSystem::kBindfsMirror, src_ + "/sub", mirror);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  const Finished run = RunConvert({"-r", "-j", "1", src_, mirror});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(mirror + "/a.txt: 新建文件失败: 是本次转换的源文件或已写入的文件"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::ReadFile(src_ + "/sub/a.txt"), "inner");
  EXPECT_EQ(test::ReadFile(src_ + "/a.txt"), "top");
}

// DEST swapped, in the middle of a run, for a link to a mirror of SRC: each
// destination folder is the one opened and checked, so the files that were
// still to come are refused, never written over their sources.
TEST_F(Volumes, DestinationSwappedForAMirrorDuringARun) {
  std::map<std::string, std::string> files;
  for (int i = 10; i < 40; ++i) files[std::to_string(i) + ".txt"] = "text " + std::to_string(i);
  test::WriteTree(src_, files);
  const test::Snapshot before = test::TakeSnapshot(src_);
  const std::string mirror = Folder("mirror");
  const ScratchMount mount(FileSystem::kBindfsMirror, src_, mirror);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  // The run waits at 20.txt, whose lock the test holds, while DEST is swapped.
  const std::string out = Folder("out"), held = out + "/20.txt";
  test::WriteFile(held, "old");
  const int lock = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  test::CommandProcess run(test::ConvertProgram(), {"-j", "1", src_, out});
  ASSERT_TRUE(test::CommandProcess::WaitUntil([&] { return run.HasOpen(held); }));
  ASSERT_EQ(::rename(out.c_str(), (dir_ / "out.old").c_str()), 0);
  ASSERT_EQ(::symlink(mirror.c_str(), out.c_str()), 0);
  ::close(lock);
  const Finished finished = run.Wait();
  EXPECT_EQ(finished.status, 1) << finished.err;
  EXPECT_EQ(test::TakeSnapshot(src_), before);
  EXPECT_NE(finished.err.find(out + "/21.txt: 新建文件失败: 是本次转换的源文件或已写入的文件"),
            std::string::npos)
      << finished.err;
  EXPECT_NE(finished.err.find(test::SummaryText(11, 19)), std::string::npos) << finished.err;
  EXPECT_EQ(test::ReadFile(dir_ / "out.old/20.txt"), Converted("text 20"));
}

TEST_F(Volumes, SourceFolderThroughAMirrorIsRefused) {
  test::WriteTree(src_, {{"a.txt", "a"}, {"b.lrc", "b"}});
  const test::Snapshot before = test::TakeSnapshot(src_);
  const std::string mirror = Folder("mirror");
  const ScratchMount mount(FileSystem::kBindfsMirror, src_, mirror);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  for (const char* jobs : {"1", "4"}) {
    const Finished run = RunConvert({"-j", jobs, src_, mirror});
    EXPECT_EQ(run.status, 2) << "-j " << jobs;
    EXPECT_EQ(run.err, "quillmere-convert: 请选择不同的目标路径\n");
    EXPECT_EQ(test::TakeSnapshot(src_), before);
  }
  // One file may go beside itself under another name, never onto itself.
  Finished run = RunConvert({src_ + "/a.txt", mirror + "/a-unicode.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ReadFile(src_ + "/a-unicode.txt"), Converted("a"));
  run = RunConvert({src_ + "/b.lrc", mirror + "/b.lrc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + mirror +
                         "/b.lrc: 新建文件失败: 是本次转换的源文件或已写入的文件\n");
  EXPECT_EQ(test::ReadFile(src_ + "/b.lrc"), "b");
}

TEST_F(Volumes, SameFolderSpelledOtherwiseOnAnExfatStickIsRefused) {
  const std::string stick = Folder("stick");
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  test::WriteTree(stick + "/Lyrics", {{"a.lrc", "a"}, {"b.lrc", "b"}});
  const test::Snapshot before = test::TakeSnapshot(stick + "/Lyrics");
  const Finished run = RunConvert({stick + "/Lyrics", stick + "/LYRICS"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "quillmere-convert: 请选择不同的目标路径\n");
  EXPECT_EQ(test::TakeSnapshot(stick + "/Lyrics"), before);
}

// An ext4 image on a tmpfs too small for it: writing and closing succeed; the
// failure shows only when flushed, which the command does with --sync only.
TEST_F(Volumes, SyncReportsAWriteThatFailedUnderneath) {
  const test::OverfullDisk overfull(dir_.path());
  if (!overfull.mounted()) GTEST_SKIP() << overfull.error();
  const std::string& disk = overfull.path();
  test::WriteTree(src_, {{"big.txt", std::string(12 << 20, 'a')}, {"small.txt", "b"}});
  const Finished run = RunConvert({"--sync", src_, disk});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + disk + ": 写入文件失败\n" + test::SummaryLines(2, 1));
}

TEST_F(Volumes, SyncOnAHealthyDiskAndNoFlushWithoutIt) {
  test::WriteTree(src_, {{"a.txt", "a"}});
  for (const char* sync : {"--sync", "--no-progress"}) {
    const Finished run = RunConvert({sync, src_, dir_ / "out"});
    EXPECT_EQ(run.status, 0) << sync << ": " << run.err;
    EXPECT_EQ(run.err, test::SummaryLines(1, 0));
  }
}

}  // namespace
