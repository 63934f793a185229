// Destinations replaced whole or not at all, with quillmere-convert as a real
// process: killed at any moment, a run leaves every destination old or
// complete; a lock another program holds does not keep a stop signal from
// ending the run; runs clear what killed ones left, and only that.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

using test::CommandProcess;
using test::Finished;

// Source files of several sizes, from a few bytes to several blocks.
std::map<std::string, std::string> Sources() {
  std::map<std::string, std::string> files;
  const std::size_t sizes[] = {3 << 20, 1 << 20, 64 << 10, 2 << 20, 10, 5 << 20};
  std::uint32_t seed = 20;
  for (const std::size_t size : sizes) {
    files["f" + std::to_string(seed) + ".txt"] = test::GbkText(size, seed);
    ++seed;
  }
  return files;
}

TEST(Replacement, KilledAtAnyMomentEveryDestinationIsOldOrComplete) {
  test::TempDir dir;
  const auto sources = Sources();
  test::WriteTree(dir / "src", sources);
  std::map<std::string, std::string> converted;
  std::uint64_t total = 0;
  for (const auto& [name, text] : sources) {
    converted[name] = test::IconvConverted(text);
    total += converted[name].size();
  }
  const std::string out = dir / "out";
  for (const char* jobs : {"1", "2"}) {
    int complete = 0, old = 0;
    for (int moment = 0; moment < 10; ++moment) {
      SCOPED_TRACE(std::string("-j ") + jobs + ", moment " + std::to_string(moment));
      std::filesystem::remove_all(out);
      std::map<std::string, std::string> before;
      for (const auto& [name, text] : sources) before[name] = "old " + name;
      test::WriteTree(out, before);
      CommandProcess process(test::ConvertProgram(), {"-q", "-j", jobs, dir / "src", out});
      const std::uint64_t at = total * static_cast<std::uint64_t>(moment) / 10;
      ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.BytesWritten() >= at; }));
      process.Signal(SIGKILL);
      // Late in the run, on a loaded machine, it may have ended first.
      const int status = process.Wait().status;
      EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status;
      for (const auto& [name, text] : sources) {
        const std::string written = test::ReadFile(out + "/" + name);
        if (written == converted[name]) {
          ++complete;
        } else {
          ++old;
          EXPECT_EQ(written, before[name]) << name << ": neither old nor complete";
        }
      }
    }
    EXPECT_GT(old, 0) << "never killed before a destination was replaced";

    // The next run replaces them all and leaves nothing of the killed one.
    const Finished again = test::RunConvert({"-q", "-j", jobs, dir / "src", out});
    EXPECT_EQ(again.status, 0);
    for (const auto& [name, text] : sources) {
      EXPECT_EQ(test::ReadFile(out + "/" + name), converted[name]) << name;
    }
    EXPECT_EQ(test::ListDirectory(out), "f20.txt f21.txt f22.txt f23.txt f24.txt f25.txt");
  }
}

// Another program holds a lock on the destination: the command waits for it,
// and SIGTERM ends the wait, leaving the file as it was.
TEST(Replacement, HeldLockDoesNotBlockSigterm) {
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"a.txt", "abc"}, {"out.txt", "old"}});
  const std::string out = dir / "out.txt";
  const int held = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  CommandProcess process(test::ConvertProgram(), {dir / "a.txt", out});
  ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.HasOpen(out); }));
  const auto signalled = std::chrono::steady_clock::now();
  process.Signal(SIGTERM);
  const Finished run = process.Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
  ::close(held);
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(test::ReadFile(out), "old");
  EXPECT_EQ(test::ListDirectory(dir.path()), "a.txt out.txt");
}

// A temporary file nobody holds is a killed run's: the next run into that
// folder removes it. One that a process holds is some run's own: it stays.
TEST(Replacement, RunsRemoveOnlyTheTemporaryFilesNoProcessHolds) {
  test::TempDir dir;
  const std::string out = dir / "out";
  const std::string stale = out + "/.quillmere-00000000000000aa.tmp";
  const std::string held = out + "/.quillmere-00000000000000bb.tmp";
  const std::string other = out + "/.quillmere-notours.tmp";
  test::WriteTree(dir.path(), {{"src/a.txt", "a"},
                               {"out/.quillmere-00000000000000aa.tmp", "partial"},
                               {"out/.quillmere-00000000000000bb.tmp", "partial"},
                               {"out/.quillmere-notours.tmp", "x"}});
  const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const Finished run = test::RunConvert({dir / "src", out});
  ::close(holder);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(test::Exists(stale));
  EXPECT_EQ(test::ReadFile(held), "partial");
  EXPECT_EQ(test::ReadFile(other), "x");
}

// Two runs write one tree at once, again and again, each from a source tree of
// its own: neither ever removes the other's temporary files (its rename would
// fail), and every destination is one run's complete conversion. On an exFAT
// stick (FUSE, which has no unnamed files) every temporary file has a name for
// as long as it is written.
void TwoRunsIntoOneTree(const test::TempDir& dir, const std::string& out) {
  std::map<std::string, std::string> first, second;
  std::map<std::string, std::string> expected_first, expected_second;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    first["a/" + name] = test::GbkText(256 << 10, 40 + i);
    second["b/" + name] = test::GbkText(300 << 10, 60 + i);
    expected_first[name] = test::IconvConverted(first["a/" + name]);
    expected_second[name] = test::IconvConverted(second["b/" + name]);
  }
  test::WriteTree(dir.path(), first);
  test::WriteTree(dir.path(), second);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CommandProcess a(test::ConvertProgram(), {"-j", "2", dir / "a", out});
    CommandProcess b(test::ConvertProgram(), {"-j", "2", dir / "b", out});
    const Finished ran_a = a.Wait(), ran_b = b.Wait();
    EXPECT_EQ(ran_a.status, 0) << ran_a.err;
    EXPECT_EQ(ran_b.status, 0) << ran_b.err;
    for (const auto& [name, text] : expected_first) {
      const std::string written = test::ReadFile(out + "/" + name);
      EXPECT_TRUE(written == text || written == expected_second[name]) << name;
    }
    EXPECT_EQ(test::ListDirectory(out), "f0.txt f1.txt f2.txt f3.txt f4.txt f5.txt f6.txt f7.txt");
  }
}

TEST(Replacement, TwoRunsIntoOneTreeLeaveEachOthersFilesAlone) {
  test::TempDir dir;
  TwoRunsIntoOneTree(dir, dir / "out");
}

TEST(Replacement, TwoRunsIntoOneTreeOnAnExfatStick) {
  test::TempDir dir;
  const std::string stick = dir / "stick";
  ASSERT_EQ(::mkdir(stick.c_str(), 0755), 0);
  const test::ScratchMount mount(test::FileSystem::kExfatImage, dir / "stick.img", stick);
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  TwoRunsIntoOneTree(dir, stick + "/out");
}

}  // namespace
