// ConvertFileToUnicode: the bytes it writes, the files it refuses and every
// failure, each with its notice and what it leaves on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "convert/convert_file.h"
#include "support/notice_recorder.h"
#include "support/temp_dir.h"

using namespace std::string_literals;
using test::Notice;

namespace {

const std::string kMark = "\xFF\xFE";

class ConvertFile : public ::testing::Test {
 protected:
  // Converts a source holding bytes into "out.txt" and returns the result.
  int Convert(const std::string& bytes) {
    test::WriteFile(source_, bytes);
    return ConvertFileToUnicode(source_, destination_);
  }
  std::vector<Notice> Only(const char* text) { return {{text, "提示"}}; }

  test::TempDir dir_;
  test::NoticeRecorder notices_;
  std::string source_ = dir_ / "in.txt";
  std::string destination_ = dir_ / "out.txt";
};

TEST_F(ConvertFile, WritesMarkThenLittleEndianUnits) {
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"empty file", "", kMark},
      {"one byte", "x", kMark + "x\0"s},
      {"abc", "abc", kMark + "a\0b\0c\0"s},
      {"CR LF", "\r\n", kMark + "\r\0\n\0"s},
      {"ni", "\xC4\xE3", kMark + "\x60\x4F"},
      {"utf-8 mark is ANSI", "\xEF\xBB\xBF", kMark + "\x18\x95?\0"s},
      {"NUL does not end the text", "a\0b"s, kMark + "a\0\0\0b\0"s},
      {"80 and FF", "\x80\xFF", kMark + "\xAC\x20\xF5\xF8"},
      {"one FF", "\xFF", kMark + "\xF5\xF8"},
      {"lone lead at the end", "a\xC4", kMark + "a\0?\0"s},
      {"lead before NUL", "\xC4\0z"s, kMark + "?\0\0\0z\0"s},
      {"lead before invalid trail", "\xC4\x30z", kMark + "?\0z\0"s},
      {"FE alone is not a mark", "\xFE", kMark + "?\0"s},
      {"FF FF is not a mark", "\xFF\xFF", kMark + "\xF5\xF8\xF5\xF8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.in), 0);
    EXPECT_EQ(test::ReadFile(destination_), c.out);
    EXPECT_EQ(test::ReadFile(source_), c.in) << "source changed";
  }
  EXPECT_TRUE(notices_.notices().empty());
}

TEST_F(ConvertFile, RefusesUtf16MarksAndCreatesNothing) {
  for (const std::string& start : {"\xFF\xFE"s, "\xFE\xFF"s}) {
    for (const std::string& rest : {""s, "a\0b\0"s}) {
      notices_.clear();
      EXPECT_EQ(Convert(start + rest), -1);
      EXPECT_EQ(notices_.notices(), (std::vector<Notice>{{source_ + "\n是unicode文件", "提示"}}));
      EXPECT_FALSE(test::Exists(destination_));
    }
  }
}

TEST_F(ConvertFile, RefusalLeavesAnExistingDestinationAlone) {
  test::WriteFile(destination_, "keep");
  EXPECT_EQ(Convert("\xFF\xFE"), -1);
  EXPECT_EQ(test::ReadFile(destination_), "keep");
}

TEST_F(ConvertFile, PathInNoticeIsShownReadably) {
  source_ = dir_ / "\xC4\xE3<b>.txt";
  EXPECT_EQ(Convert("\xFE\xFF"), -1);
  ASSERT_EQ(notices_.notices().size(), 1u);
  EXPECT_EQ(notices_.notices()[0].text, dir_.path() + "/\uFFFD\uFFFD<b>.txt\n是unicode文件");
}

TEST_F(ConvertFile, ReplacesAnExistingDestination) {
  test::WriteFile(destination_, std::string(1000, 'x'));
  EXPECT_EQ(Convert("ab"), 0);
  EXPECT_EQ(test::ReadFile(destination_), kMark + "a\0b\0"s);
}

TEST_F(ConvertFile, SourceThatIsNotAFileCountsAsMissing) {
  const std::string fifo = dir_ / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir_ / "sub.txt").c_str(), 0755), 0);
  for (const std::string& source : {dir_ / "missing.txt", fifo, dir_ / "sub.txt"}) {
    notices_.clear();
    EXPECT_EQ(ConvertFileToUnicode(source, destination_), -1) << source;
    EXPECT_EQ(notices_.notices(), Only("该文件不存在"));
    EXPECT_FALSE(test::Exists(destination_));
  }
}

TEST_F(ConvertFile, DestinationThatCannotBeCreated) {
  ASSERT_EQ(::mkdir((dir_ / "taken.txt").c_str(), 0755), 0);
  for (const std::string& destination : {dir_ / "no/such/dir.txt", dir_ / "taken.txt"}) {
    notices_.clear();
    test::WriteFile(source_, "abc");
    EXPECT_EQ(ConvertFileToUnicode(source_, destination), -1) << destination;
    EXPECT_EQ(notices_.notices(), Only("新建文件失败"));
  }
  EXPECT_EQ(test::ListDirectory(dir_.path()), "in.txt taken.txt");
}

TEST_F(ConvertFile, ReadOnlyDestinationIsLeftUntouchedEvenForRoot) {
  test::WriteFile(destination_, "old");
  ASSERT_EQ(::chmod(destination_.c_str(), 0444), 0);
  EXPECT_EQ(Convert("new"), -1);
  EXPECT_EQ(notices_.notices(), Only("新建文件失败"));
  EXPECT_EQ(test::ReadFile(destination_), "old");
}

TEST_F(ConvertFile, FailedWriteLeavesNoFile) {
  ASSERT_EQ(::symlink("/dev/full", destination_.c_str()), 0);
  EXPECT_EQ(Convert("abc"), -1);
  EXPECT_EQ(notices_.notices(), Only("写入文件失败"));
  EXPECT_EQ(test::ReadFile("/dev/null"), "");
  EXPECT_EQ(test::ListDirectory(dir_.path()), "in.txt out.txt");  // the link, not a file
  struct stat status;
  ASSERT_EQ(::lstat(destination_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(ConvertFile, ShortReadIsAFailure) {
  // sysfs files claim a size of a page and give fewer bytes.
  const std::string source = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat status;
  if (::stat(source.c_str(), &status) != 0 || status.st_size <= 100) {
    GTEST_SKIP() << "no sysfs file that reads short on this machine";
  }
  EXPECT_EQ(ConvertFileToUnicode(source, destination_), -1);
  EXPECT_EQ(notices_.notices(), Only("读取文件失败"));
  EXPECT_FALSE(test::Exists(destination_));
}

// In a death test's child: notices go to standard error again, where the test
// reads them.
void ReportNoticesOnStandardError() { platform::SetMessageBoxHandler({}); }

// In a death test's child: drops to the unprivileged user "nobody" when the test
// runs as root, so that permission bits apply.
void AsUnprivilegedUser(const test::TempDir& dir) {
  ReportNoticesOnStandardError();
  if (::geteuid() == 0) {
    ::chmod(dir.path().c_str(), 0777);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
  }
}

TEST_F(ConvertFile, UnreadableSourceCountsAsMissing) {
  test::WriteFile(source_, "secret");
  ASSERT_EQ(::chmod(source_.c_str(), 0), 0);
  EXPECT_EXIT(
      {
        AsUnprivilegedUser(dir_);
        _exit(ConvertFileToUnicode(source_, destination_) == -1 && !test::Exists(destination_) ? 0
                                                                                               : 1);
      },
      ::testing::ExitedWithCode(0), "提示: 该文件不存在");
}

#if !defined(__SANITIZE_ADDRESS__)
void LimitAddressSpace(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
}

TEST_F(ConvertFile, BufferThatCannotBeAllocated) {
  const int fd = ::open(source_.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::ftruncate(fd, 1ll << 30), 0);  // sparse
  ::close(fd);
  EXPECT_EXIT(
      {
        ReportNoticesOnStandardError();
        LimitAddressSpace(512ull << 20);
        _exit(ConvertFileToUnicode(source_, destination_) == -1 && !test::Exists(destination_) ? 0
                                                                                               : 1);
      },
      ::testing::ExitedWithCode(0), "提示: 内存不足");
}
#endif

TEST_F(ConvertFile, FileOver2GiB) {
  const off_t length = (2ll << 30) + 1;
  const int fd = ::open(source_.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::pwrite(fd, "\xC4\xE3", 2, 0), 2);
  ASSERT_EQ(::pwrite(fd, "abc", 3, length - 3), 3);  // sparse in between: NUL bytes
  ::close(fd);
  ASSERT_EQ(ConvertFileToUnicode(source_, destination_), 0);
  EXPECT_TRUE(notices_.notices().empty());

  struct stat status;
  ASSERT_EQ(::stat(destination_.c_str(), &status), 0);
  const off_t units = length - 1;  // the first two bytes make one unit
  EXPECT_EQ(status.st_size, 2 + 2 * units);
  const int out = ::open(destination_.c_str(), O_RDONLY);
  char head[6], tail[8];
  ASSERT_EQ(::pread(out, head, 6, 0), 6);
  ASSERT_EQ(::pread(out, tail, 8, status.st_size - 8), 8);
  ::close(out);
  EXPECT_EQ(std::string(head, 6), kMark + "\x60\x4F\0\0"s);
  EXPECT_EQ(std::string(tail, 8), "\0\0a\0b\0c\0"s);
  ::unlink(destination_.c_str());
}

}  // namespace
