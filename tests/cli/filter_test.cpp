// The streaming filter "- -" and standard input into a file: blocks, pairs
// split between reads, UTF-16 input refused, constant memory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>

#include "cli_support.h"
#include "support/temp_dir.h"

namespace {

using test::CommandProcess;
using test::Finished;
using test::RunConvert;

TEST(Filter, SmallInputs) {
  const struct {
    const char* name;
    std::string input;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"empty", "", 0, "\xFF\xFE", ""},
      {"ascii", "abc", 0,
       std::string("\xFF\xFE"
                   "a\0b\0c\0",
                   8),
       ""},
      {"one byte", "\xFF", 0, "\xFF\xFE\xF5\xF8", ""},
      {"lone lead byte", "a\xC4", 0,
       std::string("\xFF\xFE"
                   "a\0?\0",
                   6),
       "quillmere-convert: -: 有 1 处字节无法转换，已替换\n"},
      {"pair", "\xC4\xE3", 0, "\xFF\xFE\x60\x4F", ""},
      {"UTF-16LE",
       "\xFF\xFE"
       "a\0",
       1, "", "quillmere-convert: -: 是unicode文件\n"},
      {"UTF-16BE", "\xFE\xFF\0a", 1, "", "quillmere-convert: -: 是unicode文件\n"},
      // A pair, then a lead byte alone: the UTF-8 mark means nothing here.
      {"UTF-8 mark", "\xEF\xBB\xBF", 0, test::IconvConverted("\xEF\xBB") + std::string("?\0", 2),
       "quillmere-convert: -: 有 1 处字节无法转换，已替换\n"},
  };
  for (const auto& c : cases) {
    for (const char* skip : {"--no-progress", "--skip-unicode"}) {  // the filter ignores it
      const Finished run = RunConvert({skip, "-", "-"}, c.input);
      EXPECT_EQ(run.status, c.status) << c.name;
      EXPECT_EQ(run.out, c.out) << c.name;
      EXPECT_EQ(run.err, c.err) << c.name;
    }
  }
}

// Written in pieces of odd lengths, one read each: every piece's end falls in a
// pair at some point, and a pair split between reads is still one character.
TEST(Filter, PairsSplitBetweenReads) {
  const std::string text = test::GbkText(6000, 7) + "\xC4";  // ends on a lone lead byte
  for (const std::size_t piece : {1u, 3u, 7u, 1001u}) {
    CommandProcess process(test::ConvertProgram(), {"-", "-"});
    for (std::size_t at = 0; at < text.size(); at += piece) {
      ASSERT_TRUE(process.Write(std::string_view(text).substr(at, piece)));
      // Each piece is read alone: the next is written once this one is taken.
      ASSERT_TRUE(test::CommandProcess::WaitUntil([&] { return process.InputPending() == 0; }));
    }
    const Finished run = process.Wait();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, test::IconvConverted(text.substr(0, text.size() - 1)) + "?" + '\0')
        << "pieces of " << piece;
  }
}

// The peak resident memory of the filter on text through a pipe, in KiB. GNU
// time measures it: it starts the program from a small process of its own,
// whose peak is not that of this test. Under AddressSanitizer, the frames it
// keeps off the stack (to catch a use after return) are touched one by one as
// calls go on, up to a bound of megabytes: the peak is measured without them.
long FilterPeakKib(const std::string& text) {
  test::TempDir dir;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                                   ":detect_stack_use_after_return=0";
  const Finished run = test::RunProgram(
      "/usr/bin/time",
      {"-f", "%M", "-o", dir / "peak", "env", asan_options, test::ConvertProgram(), "-", "-"},
      text);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out == test::IconvConverted(text)) << "the output differs from iconv's";
  return std::stol(test::ReadFile(dir / "peak"));
}

TEST(Filter, LongInputInConstantMemory) {
  // 4 MiB and 24 MiB: iconv's bytes both times, and no more memory for more text.
  const long small = FilterPeakKib(test::GbkText(4 << 20, 8));
  const long large = FilterPeakKib(test::GbkText(24 << 20, 8));
  EXPECT_LT(large, small + 2048) << "KiB: memory grew with the input";
}

TEST(Filter, StandardInputIntoAFile) {
  test::TempDir dir;
  const std::string out = dir / "out.txt";
  const Finished written = RunConvert({"-", out}, "\xC4\xE3");
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(test::ReadFile(out), "\xFF\xFE\x60\x4F");

  const Finished refused = RunConvert({"-", dir / "u.txt"}, "\xFF\xFE");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "quillmere-convert: -: 是unicode文件\n");
  EXPECT_FALSE(test::Exists(dir / "u.txt")) << "nothing written for a refused input";

  const Finished plan = RunConvert({"-n", "-", out}, "");
  EXPECT_EQ(plan.out, "- -> " + out + "\n");
}

// Standard input a file that another program has read part of: the rest is
// converted, its length taken from where the file is at.
TEST(Filter, StandardInputFromAFileReadInPart) {
  test::TempDir dir;
  const std::string in = dir / "in.txt", out = dir / "out.txt";
  test::WriteFile(in, "abc\xC4\xE3");
  const std::string rest(
      "\xFF\xFE"
      "b\0c\0\x60\x4F",
      8);
  for (const std::string& destination : {std::string("-"), out}) {
    SCOPED_TRACE(destination);
    const Finished run =
        test::RunProgram("/bin/sh", {"-c", "(head -c 1 >/dev/null; exec \"$0\" - \"$2\") < \"$1\"",
                                     test::ConvertProgram(), in, destination});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(destination == "-" ? run.out : test::ReadFile(out), rest);
  }
}

TEST(Filter, StandardInputOntoItselfIsRefused) {
  test::TempDir dir;
  const std::string path = dir / "a.txt";
  test::WriteFile(path, "abc");
  // As a shell runs "quillmere-convert - a.txt < a.txt".
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::dup2(fd, STDIN_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::execl(test::ConvertProgram().c_str(), "quillmere-convert", "-", path.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(test::ReadFile(path), "abc");
}

// A FIFO another process reads, or a device behind a link, is no file to write
// the input into: refused, nothing written to it.
TEST(Filter, StandardInputIntoAFifoOrADeviceIsRefused) {
  test::TempDir dir;
  const std::string fifo = dir / "fifo.txt", device = dir / "device.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
  for (const std::string& destination : {fifo, device}) {
    const Finished run = RunConvert({"-", destination}, "abc");
    EXPECT_EQ(run.status, 1) << destination;
    EXPECT_EQ(run.err, "quillmere-convert: " + destination + ": 新建文件失败: 不是普通文件\n");
  }
  char buffer[16];
  EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "the text went into the FIFO";
  ::close(reader);
}

}  // namespace
