// SIGINT and SIGTERM (and SIGHUP, SIGQUIT, SIGUSR1, SIGXCPU) in the middle of a
// large file: nothing of the file being written is left, what was done is summed
// up, and the status tells the signal. A second signal ends the program at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "cli_support.h"
#include "support/temp_dir.h"

namespace {

using test::CommandProcess;

class Interrupted : public ::testing::TestWithParam<int> {};

TEST_P(Interrupted, FolderRunInTheMiddleOfALargeFile) {
  const int signal_number = GetParam();
  test::TempDir dir;
  std::string large;
  const std::string piece = test::GbkText(1 << 20, 10);
  for (int i = 0; i < 64; ++i) large += piece;
  test::WriteTree(dir / "src", {{"a.txt", "a"}, {"b.txt", large}, {"c.txt", "c"}});
  const std::string out = dir / "out";

  // The program is held still once it has written a megabyte of b.txt's
  // conversion: if it got to the end of the file first (a busy machine), the
  // attempt proves nothing and is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove_all(out);
    CommandProcess process(test::ConvertProgram(), {"-j", "1", dir / "src", out});
    ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.BytesWritten() > (1 << 20); }));
    process.Signal(SIGSTOP);
    const bool in_the_middle = process.BytesWritten() < 2 * large.size();
    process.Signal(signal_number);
    process.Signal(SIGCONT);
    const test::Finished run = process.Wait();
    if (!in_the_middle) continue;

    EXPECT_EQ(run.status, 128 + signal_number);
    EXPECT_EQ(run.err, test::SummaryLines(1, 0) + "已中断，2 个文件未转换\n");
    EXPECT_EQ(test::ListDirectory(out), "a.txt") << "no partial file, nothing after it";
    return;
  }
  FAIL() << "never caught in the middle of the file";
}

TEST_P(Interrupted, StandardInputIntoAFile) {
  test::TempDir dir;
  const std::string out = dir / "out.txt";
  CommandProcess process(test::ConvertProgram(), {"-", out});
  ASSERT_TRUE(process.Write(test::GbkText(1 << 16, 11)));
  // Written, and waiting for more.
  ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.BytesWritten() > 0; }));
  process.Signal(GetParam());
  const test::Finished run = process.Wait();
  EXPECT_EQ(run.status, 128 + GetParam());
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(test::Exists(out)) << "no partial file";
}

TEST_P(Interrupted, FilterWaitingForInput) {
  CommandProcess process(test::ConvertProgram(), {"-", "-"});
  ASSERT_TRUE(process.Write("abc"));
  ASSERT_TRUE(process.WaitForOutput(8));  // converted, and waiting for more
  process.Signal(GetParam());
  const test::Finished run = process.Wait();
  EXPECT_EQ(run.status, 128 + GetParam());
  EXPECT_EQ(run.out, std::string("\xFF\xFE"
                                 "a\0b\0c\0",
                                 8));
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGXCPU),
                         SignalName);

// A second signal while the first is being answered (both wait while the
// program is held still) ends it at once: no summary, and still no partial
// file, whose text has no name until it is whole.
TEST(Interrupted, ASecondSignalEndsTheProgramAtOnce) {
  test::TempDir dir;
  std::string large;
  const std::string piece = test::GbkText(1 << 20, 12);
  for (int i = 0; i < 32; ++i) large += piece;
  test::WriteTree(dir / "src", {{"a.txt", "a"}, {"b.txt", large}});
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove_all(dir / "out");
    CommandProcess process(test::ConvertProgram(), {"-j", "1", dir / "src", dir / "out"});
    ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.BytesWritten() > (1 << 20); }));
    process.Signal(SIGSTOP);
    const bool in_the_middle = process.BytesWritten() < 2 * large.size();
    process.Signal(SIGTERM);
    process.Signal(SIGINT);
    process.Signal(SIGCONT);
    const test::Finished run = process.Wait();
    if (!in_the_middle) continue;
    // Whichever of the two the kernel delivers first counts.
    EXPECT_TRUE(run.status == 128 + SIGTERM || run.status == 128 + SIGINT) << run.status;
    EXPECT_EQ(run.err, "") << "ended before its summary";
    EXPECT_EQ(test::ListDirectory(dir / "out"), "a.txt") << "no partial file";
    return;
  }
  FAIL() << "never caught in the middle of the file";
}

}  // namespace
