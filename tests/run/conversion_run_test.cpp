// A conversion run as the front ends use it (run/conversion_run.h): what its
// probe finds out about the destination folder, what it refuses while it is
// active, its flush, and its use by several jobs at once.

#include "run/conversion_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "convert/conversion_test.h"
#include "support/overfull_disk.h"
#include "support/reference_units.h"
#include "support/scratch_mount.h"
#include "support/tmpfs_mount.h"

namespace {

using test::FileSystem;
using test::ScratchMount;

class ConversionRun : public test::ConversionTest {
 protected:
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = src_ + "/" + name;
    test::WriteFile(path, bytes);
    return path;
  }
};

TEST_F(ConversionRun, ProbeOfAnOrdinaryFolderLeavesNothing) {
  const run::ConversionRun run(src_, dst_, {});
  EXPECT_FALSE(run.DestinationIsSource());
  EXPECT_FALSE(run.DestinationIgnoresCase());
  EXPECT_EQ(test::ListDirectory(dst_), "");
  EXPECT_EQ(convert::ActiveClaims(), &run);
}

TEST_F(ConversionRun, SameFolderByNameOrOnDisk) {
  ASSERT_EQ(::symlink(src_.c_str(), (dir_ / "link").c_str()), 0);
  for (const std::string& destination : {src_, src_ + "/", dir_ / "link"}) {
    SCOPED_TRACE(destination);
    const run::ConversionRun run(src_, destination, {});
    EXPECT_TRUE(run.DestinationIsSource());
  }
  EXPECT_EQ(test::ListDirectory(src_), "");
}

TEST_F(ConversionRun, MirrorOfTheSourceFolderIsTheSource) {
  const std::string mirror = dir_ / "mirror";
  ASSERT_EQ(::mkdir(mirror.c_str(), 0755), 0);
  const ScratchMount mount(FileSystem::kBindfsMirror, src_, mirror);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  const run::ConversionRun run(src_, mirror, {});
  EXPECT_TRUE(run.DestinationIsSource());
  EXPECT_EQ(test::ListDirectory(src_), "");  // the probe is gone
}

TEST_F(ConversionRun, ExfatStickIgnoresCaseAndShowsOneFolderUnderTwoNames) {
  const std::string stick = dir_ / "stick";
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  ASSERT_EQ(::mkdir((stick + "/Lyrics").c_str(), 0755), 0);
  {
    const run::ConversionRun run(src_, stick, {});
    EXPECT_FALSE(run.DestinationIsSource());
    EXPECT_TRUE(run.DestinationIgnoresCase());
  }
  const run::ConversionRun run(stick + "/Lyrics", stick + "/LYRICS", {});
  EXPECT_TRUE(run.DestinationIsSource());
  EXPECT_EQ(test::ListDirectory(stick + "/Lyrics"), "");
}

// A destination folder where no probe can be made: names are compared as if
// letter case did not count.
TEST_F(ConversionRun, NoProbePossibleMeansCaseIsIgnored) {
  const std::string missing = dir_ / "missing";
  const run::ConversionRun run(src_, missing, {});
  EXPECT_FALSE(run.DestinationIsSource());
  EXPECT_TRUE(run.DestinationIgnoresCase());

  // The folder comes only now, and tells case apart: song.lrc, refused after
  // Song.lrc, is not left behind as an empty file.
  ASSERT_EQ(::mkdir(missing.c_str(), 0755), 0);
  const std::string first = Source("Song.lrc", "1"), second = Source("song.lrc", "2");
  EXPECT_EQ(Run(first, missing + "/Song.lrc"), 0);
  EXPECT_EQ(Run(second, missing + "/song.lrc"), -1);
  EXPECT_EQ(notices_.notices(), (std::vector<test::Notice>{{"新建文件失败", "提示"}}));
  EXPECT_EQ(test::ListDirectory(missing), "Song.lrc");
}

TEST_F(ConversionRun, RefusesItsSourcesAndWhatItWroteByIdentity) {
  const std::string a = Source("a.txt", "a"), b = Source("b.txt", "b");
  ASSERT_EQ(::symlink("../src/b.txt", (dst_ + "/a.txt").c_str()), 0);
  ASSERT_EQ(::symlink("b.txt", (dst_ + "/again.txt").c_str()), 0);
  const run::ConversionRun run(src_, dst_, {a, b});
  EXPECT_EQ(Run(a, dst_ + "/a.txt"), -1);  // would write into src/b.txt
  EXPECT_EQ(Run(b, dst_ + "/b.txt"), 0);
  EXPECT_EQ(Run(a, dst_ + "/again.txt"), -1);  // would overwrite dst/b.txt
  EXPECT_EQ(notices_.notices(),
            (std::vector<test::Notice>{{"新建文件失败", "提示"}, {"新建文件失败", "提示"}}));
  EXPECT_EQ(test::ReadFile(dst_ + "/b.txt"), std::string("\xFF\xFE"
                                                         "b\0",
                                                         4));
}

TEST_F(ConversionRun, OnlyWhileItIsActive) {
  const std::string a = Source("a.txt", "a");
  {
    const run::ConversionRun run(src_, dst_, {a});
    EXPECT_EQ(Run(a, destination_), 0);
    EXPECT_EQ(Run(a, destination_), -1);
  }
  EXPECT_EQ(convert::ActiveClaims(), nullptr);
  EXPECT_EQ(Run(a, destination_), 0);
}

// A conversion that fails frees its name: nothing of it is left to protect.
TEST_F(ConversionRun, FailedConversionIsNotCountedAsWritten) {
  const std::string unicode = Source("u.txt", "\xFF\xFE"), plain = Source("p.txt", "p");
  const run::ConversionRun run(src_, dst_, {unicode, plain});
  EXPECT_EQ(Run(unicode, destination_), -1);
  EXPECT_EQ(Run(plain, destination_), 0);
}

TEST_F(ConversionRun, FlushSucceedsOnAHealthyDisk) {
  const std::string a = Source("a.txt", "a");
  run::ConversionRun run(src_, dst_, {a});
  EXPECT_EQ(Run(a, destination_), 0);
  EXPECT_TRUE(run.Flush());
}

// An ext4 image on a tmpfs too small for it: the write and the close succeed;
// only the flush finds that the data never reached the disk.
TEST_F(ConversionRun, FlushReportsAWriteThatFailedUnderneath) {
  const test::OverfullDisk overfull(dir_.path());
  if (!overfull.mounted()) GTEST_SKIP() << overfull.error();
  const std::string& disk = overfull.path();
  const std::string big = Source("big.txt", std::string(12 << 20, 'a'));
  run::ConversionRun run(src_, disk, {big});
  EXPECT_EQ(Run(big, disk + "/big.txt"), 0);
  EXPECT_FALSE(run.Flush());
}

// Jobs converting at once through one run onto an exFAT stick, every source a
// spelling of one name: exactly one is written, the others refused.
TEST_F(ConversionRun, JobsAtOnceWriteOneOfNamesDifferingInCase) {
  const std::string stick = dir_ / "stick";
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  const ScratchMount mount(FileSystem::kExfatImage, dir_ / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  const std::vector<std::string> names = {"song.lrc", "Song.lrc", "SONG.lrc", "sOnG.LRC"};
  std::vector<std::string> sources;
  for (const std::string& name : names) sources.push_back(Source(name, name));
  std::mutex mutex;
  std::vector<std::string> shown;
  convert::SetMessageBoxHandler([&](const std::string& text, const std::string&) {
    const std::lock_guard lock(mutex);
    shown.push_back(text);
  });
  for (int attempt = 0; attempt < 5; ++attempt) {
    shown.clear();
    const run::ConversionRun run(src_, stick, sources);
    std::vector<int> results(names.size());
    std::vector<std::thread> jobs;
    for (std::size_t i = 0; i < names.size(); ++i) {
      jobs.emplace_back(
          [&, i] { results[i] = ConvertFileToUnicode(sources[i], stick + "/" + names[i]); });
    }
    for (std::thread& job : jobs) job.join();
    EXPECT_EQ(std::count(results.begin(), results.end(), 0), 1);
    EXPECT_EQ(shown, std::vector<std::string>(names.size() - 1, "新建文件失败"));
    const std::size_t winner = std::find(results.begin(), results.end(), 0) - results.begin();
    ASSERT_LT(winner, names.size());
    const std::string expected = test::ReferenceFile(names[winner]);
    const auto written = test::FolderContents(stick);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.begin()->second, expected);
    ASSERT_EQ(::unlink((stick + "/song.lrc").c_str()), 0);
  }
  convert::SetMessageBoxHandler({});
}

}  // namespace
