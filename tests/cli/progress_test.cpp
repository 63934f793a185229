// The progress line: drawn on a terminal once a run has lasted half a second,
// erased at the end; never on a pipe unless asked for.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "cli_support.h"
#include "support/temp_dir.h"

namespace {

using test::CommandProcess;
using ErrorStream = CommandProcess::ErrorStream;

struct ProgressCase {
  const char* name;
  ErrorStream stream;
  std::vector<std::string> options;
  bool shown;
};
void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }

// True when text holds "\r\033[K文件 D/101  N/N MiB": a line drawn over the last,
// D a count of files, each N a number of MiB.
bool HasProgressLine(std::string_view text) {
  const std::string_view start = "\r\033[K文件 ";
  for (std::size_t at = text.find(start); at != std::string_view::npos;
       at = text.find(start, at + 1)) {
    std::string_view rest = text.substr(at + start.size());
    const auto skip = [&rest](std::string_view characters) {
      const std::size_t length = std::min(rest.find_first_not_of(characters), rest.size());
      rest.remove_prefix(length);
      return length > 0;
    };
    const auto literal = [&rest](std::string_view expected) {
      if (!rest.starts_with(expected)) return false;
      rest.remove_prefix(expected.size());
      return true;
    };
    if (skip("0123456789") && literal("/101  ") && skip("0123456789.") && literal("/") &&
        skip("0123456789.") && literal(" MiB")) {
      return true;
    }
  }
  return false;
}

class ProgressLine : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLine, ShownOnlyWhereItBelongs) {
  test::TempDir dir;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 100; ++i) files["a" + std::to_string(1000 + i) + ".txt"] = "abc";
  const std::string text = test::GbkText(1 << 20, 9);
  files["m.txt"] = text;
  test::WriteTree(dir / "src", files);
  // m.txt is held locked by the test (a conversion waits for the lock on its
  // destination) until the progress line has appeared, or, where it must not,
  // until the run has waited there for longer than the line takes to appear:
  // the run lasts as long as the test wants, whatever the machine's speed.
  const std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  const int held = ::open((out + "/m.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::vector<std::string> args = GetParam().options;
  args.insert(args.end(), {"-j", "1", dir / "src", out});
  CommandProcess process(test::ConvertProgram(), args, GetParam().stream);
  ASSERT_TRUE(CommandProcess::WaitUntil([&] { return process.HasOpen(out + "/m.txt"); }));
  if (GetParam().shown) {
    EXPECT_TRUE(process.WaitForError(HasProgressLine));
  } else {
    // Absent: a line that came late could only make this pass wrongly, never fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
  }
  ::close(held);
  const test::Finished run = process.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(test::ReadFile(out + "/m.txt") == test::IconvConverted(text));

  const std::string summary = test::SummaryLines(101, 0);
  if (!GetParam().shown) {
    EXPECT_EQ(run.err, GetParam().options == std::vector<std::string>{"-q"} ? "" : summary);
    return;
  }
  // Drawn in place, then erased before the summary.
  EXPECT_TRUE(HasProgressLine(run.err)) << run.err;
  EXPECT_TRUE(run.err.ends_with("\r\033[K" + summary)) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - summary.size() + summary.find('\n'))
      << "the progress line is never ended by a line feed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLine,
    ::testing::Values(
        ProgressCase{"Terminal", ErrorStream::kTerminal, {}, true},
        ProgressCase{"TerminalNoProgress", ErrorStream::kTerminal, {"--no-progress"}, false},
        ProgressCase{"TerminalQuiet", ErrorStream::kTerminal, {"-q"}, false},
        ProgressCase{"Pipe", ErrorStream::kPipe, {}, false},
        ProgressCase{"PipeAskedFor", ErrorStream::kPipe, {"--progress"}, true},
        ProgressCase{
            "LastOptionCounts", ErrorStream::kPipe, {"--progress", "--no-progress"}, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
