// ConvertFileToUnicode: the bytes it writes, the files it refuses and every
// failure, each with its notice and what it leaves on disk. Every conversion also
// checks that the source folder is left exactly as it was (conversion_test.h).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/conversion_test.h"
#include "support/reference_units.h"

using namespace std::string_literals;
using test::Notice;

namespace {

const std::string kMark = "\xFF\xFE";

class ConvertFile : public test::ConversionTest {};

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
  }
  EXPECT_TRUE(notices_.notices().empty());
}

TEST_F(ConvertFile, RefusesUtf16MarksAndCreatesNothing) {
  for (const std::string& start : {"\xFF\xFE"s, "\xFE\xFF"s}) {
    for (const std::string& rest : {""s, "a\0b\0"s}) {
      notices_.clear();
      EXPECT_EQ(Convert(start + rest), -1);
      EXPECT_EQ(notices_.notices(), Only(source_ + "\n是unicode文件"));
      EXPECT_EQ(test::ListDirectory(dst_), "");
    }
  }
}

TEST_F(ConvertFile, RefusalLeavesAnExistingDestinationAlone) {
  test::WriteFile(destination_, "keep");
  EXPECT_EQ(Convert("\xFF\xFE"), -1);
  EXPECT_EQ(test::ReadFile(destination_), "keep");
}

TEST_F(ConvertFile, PathInNoticeIsShownReadably) {
  source_ = src_ + "/\xC4\xE3<b>.txt";
  EXPECT_EQ(Convert("\xFE\xFF"), -1);
  EXPECT_EQ(notices_.notices(), Only(src_ + "/你<b>.txt\n是unicode文件"));
}

TEST_F(ConvertFile, ReplacesAnExistingDestination) {
  test::WriteFile(destination_, std::string(1000, 'x'));
  EXPECT_EQ(Convert("ab"), 0);
  EXPECT_EQ(test::ReadFile(destination_), kMark + "a\0b\0"s);
}

// Sources that are gone or are no regular file, as when the folder changed after
// it was listed. None of them is opened, so none can hang (a FIFO, /dev/zero).
TEST_F(ConvertFile, SourceThatIsNotAFileCountsAsMissing) {
  const std::string fifo = src_ + "/fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((src_ + "/folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("missing.txt", (src_ + "/dangling.txt").c_str()), 0);
  ASSERT_EQ(::symlink("fifo.txt", (src_ + "/to-fifo.txt").c_str()), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = src_ + "/socket.txt";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  test::WriteFile(src_ + "/deleted.txt", "abc");
  ASSERT_EQ(::unlink((src_ + "/deleted.txt").c_str()), 0);

  for (const std::string& source :
       {src_ + "/missing.txt", src_ + "/deleted.txt", fifo, src_ + "/to-fifo.txt",
        src_ + "/folder.txt", src_ + "/dangling.txt", socket_path, "/dev/zero"s, "/dev/null"s}) {
    notices_.clear();
    EXPECT_EQ(Run(source, destination_), -1) << source;
    EXPECT_EQ(notices_.notices(), Only("该文件不存在")) << source;
    EXPECT_EQ(test::ListDirectory(dst_), "") << source;
  }
  ::close(socket);
}

TEST_F(ConvertFile, DestinationThatCannotBeCreated) {
  ASSERT_EQ(::mkdir((dst_ + "/folder.txt").c_str(), 0755), 0);
  test::WriteFile(dst_ + "/folder.txt/inside.txt", "kept");
  ASSERT_EQ(::mkfifo((dst_ + "/fifo.txt").c_str(), 0644), 0);  // no reader: must not hang
  ASSERT_EQ(::mkdir((dir_ / "removed").c_str(), 0755), 0);
  ASSERT_EQ(::rmdir((dir_ / "removed").c_str()), 0);
  test::WriteFile(source_, "abc");
  const test::Snapshot before = test::TakeSnapshot(dst_);
  for (const std::string& destination : {dst_ + "/no/such/folder.txt", dst_ + "/folder.txt",
                                         dst_ + "/fifo.txt", dir_ / "removed/out.txt"}) {
    notices_.clear();
    EXPECT_EQ(Run(source_, destination), -1) << destination;
    EXPECT_EQ(notices_.notices(), Only("新建文件失败")) << destination;
  }
  EXPECT_EQ(test::TakeSnapshot(dst_), before);
  EXPECT_FALSE(test::Exists(dir_ / "removed"));
}

// Converting a file onto itself would truncate it before writing it (and lose it
// when the write fails), so a destination that is the source by any path is refused.
TEST_F(ConvertFile, DestinationThatIsTheSourceIsRefused) {
  test::WriteFile(source_, "abc");
  ASSERT_EQ(::symlink(src_.c_str(), (dst_ + "/linked").c_str()), 0);
  ASSERT_EQ(::link(source_.c_str(), (dst_ + "/hard.txt").c_str()), 0);
  const test::Snapshot before = test::TakeSnapshot(dst_);
  for (const std::string& destination :
       {source_, src_ + "/../src/in.txt", dst_ + "/linked/in.txt", dst_ + "/hard.txt"}) {
    notices_.clear();
    EXPECT_EQ(Run(source_, destination), -1) << destination;
    EXPECT_EQ(notices_.notices(), Only("新建文件失败")) << destination;
  }
  EXPECT_EQ(test::TakeSnapshot(dst_), before);
}

TEST_F(ConvertFile, ReadOnlyDestinationIsLeftUntouchedEvenForRoot) {
  test::WriteFile(destination_, "old");
  ASSERT_EQ(::chmod(destination_.c_str(), 0444), 0);
  EXPECT_EQ(Convert("new"), -1);
  EXPECT_EQ(notices_.notices(), Only("新建文件失败"));
  EXPECT_EQ(test::ReadFile(destination_), "old");
}

// A write that fails part-way (here at a file size limit) leaves the destination
// as it was: no file where there was none, the old text where there was one (a
// link keeps leading to it), and no temporary file. A file with a second hard
// link is written in place, so that both names see the new text: a failure
// empties it, leaving no part of the text.
TEST_F(ConvertFile, FailedWriteLeavesTheOldFile) {
  const std::string elsewhere = dir_ / "elsewhere.txt";
  test::WriteFile(source_, std::string(100'000, 'a'));
  const struct {
    const char* name;
    const char*
        there;  // at the destination before: "", "file", "link" or "hard link" (to elsewhere)
    const char* left;  // the destination folder afterwards
    const char* text;  // what the destination, or elsewhere, holds afterwards
  } cases[] = {
      {"a new file", "", "", "old"},
      {"a file that was there", "file", "out.txt", "old"},
      {"a link to a file", "link", "out.txt", "old"},
      {"a file with a second hard link", "hard link", "out.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(elsewhere, "old");
    if (c.there == "file"s) test::WriteFile(destination_, "old");
    if (c.there == "link"s) {
      ASSERT_EQ(::symlink(elsewhere.c_str(), destination_.c_str()), 0);
    }
    if (c.there == "hard link"s) {
      ASSERT_EQ(::link(elsewhere.c_str(), destination_.c_str()), 0);
    }
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG
    rlimit limit = saved;
    limit.rlim_cur = 16 << 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    notices_.clear();
    const int result = Run(source_, destination_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(notices_.notices(), Only("写入文件失败"));
    EXPECT_EQ(test::ListDirectory(dst_), c.left);
    if (c.there == "file"s) {
      EXPECT_EQ(test::ReadFile(destination_), c.text);
    } else {
      EXPECT_EQ(test::ReadFile(elsewhere), c.text);
    }
    struct stat status;
    if (c.there == "link"s) {
      ASSERT_EQ(::lstat(destination_.c_str(), &status), 0);
      EXPECT_TRUE(S_ISLNK(status.st_mode));
    }
    ::unlink(destination_.c_str());
  }
}

// A new destination has the source's permission bits less the umask, as cp
// makes it (a private file stays private), and is always readable and writable
// by its owner; a destination that was there keeps its mode and its owner.
TEST_F(ConvertFile, ModesAndOwnersAsCpKeepsThem) {
  const mode_t saved_umask = ::umask(022);
  const struct {
    const char* name;
    mode_t source;
    mode_t existing;  // 0: no destination before
    mode_t written;
  } cases[] = {
      {"private source", 0600, 0, 0600},
      {"shared source, less the umask", 0666, 0, 0644},
      {"group-readable source", 0640, 0, 0640},
      {"read-only source", 0444, 0, 0644},
      {"existing destination keeps its mode", 0600, 0664, 0664},
      {"existing private destination", 0644, 0600, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(destination_.c_str());
    test::WriteFile(source_, "abc");
    ASSERT_EQ(::chmod(source_.c_str(), c.source), 0);
    if (c.existing) {
      test::WriteFile(destination_, "old");
      ASSERT_EQ(::chmod(destination_.c_str(), c.existing), 0);
    }
    EXPECT_EQ(Run(source_, destination_), 0);
    struct stat written;
    ASSERT_EQ(::stat(destination_.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, c.written);
  }
  ::umask(saved_umask);
  if (::geteuid() == 0) {
    // Root gives a replaced file back to its owner.
    ASSERT_EQ(::chown(destination_.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Run(source_, destination_), 0);
    struct stat written;
    ASSERT_EQ(::stat(destination_.c_str(), &written), 0);
    EXPECT_EQ(written.st_uid, 65534u);
    EXPECT_EQ(written.st_gid, 65534u);
  }
  EXPECT_TRUE(notices_.notices().empty());
}

// Files that report a size of 0 and still hold text (/proc): read until the end,
// not just the reported length. /proc/self/smaps takes several reads.
TEST_F(ConvertFile, ReadsToTheEndNotJustTheReportedSize) {
  const std::string version = test::ReadFile("/proc/version");
  EXPECT_EQ(Run("/proc/version", destination_), 0);
  EXPECT_EQ(test::ReadFile(destination_), test::ReferenceFile(version));
  const struct {
    const char* path;
    const char* starts;
    std::size_t at_least;  // bytes of text
  } cases[] = {{"/proc/self/status", "Name:\t", 100}, {"/proc/self/smaps", "", 16 << 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Run(c.path, destination_), 0);
    const std::string written = test::ReadFile(destination_);
    EXPECT_TRUE(written.starts_with(test::ReferenceFile(c.starts)));
    EXPECT_GE(written.size(), 2 + 2 * c.at_least);
    EXPECT_TRUE(written.ends_with("\n\0"s));
  }
  EXPECT_TRUE(notices_.notices().empty());
}

TEST_F(ConvertFile, ShortReadIsAFailure) {
  // sysfs files claim a size of a page and give fewer bytes.
  const std::string source = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat status;
  if (::stat(source.c_str(), &status) != 0 || status.st_size <= 100) {
    GTEST_SKIP() << "no sysfs file that reads short on this machine";
  }
  EXPECT_EQ(Run(source, destination_), -1);
  EXPECT_EQ(notices_.notices(), Only("读取文件失败"));
  EXPECT_EQ(test::ListDirectory(dst_), "");
}

#if !defined(__SANITIZE_ADDRESS__)
// The process's address space now, in bytes.
rlim_t AddressSpaceInUse() {
  unsigned long long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm) {
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)));
}

void LimitAddressSpace(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
}

// The conversion streams in blocks of at most a megabyte: 256 MiB converts in
// 64 MiB more address space, and the notice comes only when not even its
// blocks can be had.
TEST_F(ConvertFile, MemoryIsAFewBlocksWhateverTheLength) {
  const int fd = ::open(source_.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::ftruncate(fd, 256ll << 20), 0);  // sparse
  ::close(fd);
  const test::Snapshot before = test::TakeSnapshot(src_);
  EXPECT_EXIT(
      {
        LimitAddressSpace(AddressSpaceInUse() + (64ull << 20));
        _exit(ConvertFileToUnicode(source_, destination_) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  struct stat written;
  ASSERT_EQ(::stat(destination_.c_str(), &written), 0);
  EXPECT_EQ(written.st_size, 2 + (512ll << 20));
  ASSERT_EQ(::unlink(destination_.c_str()), 0);
  EXPECT_EXIT(
      {
        convert::SetMessageBoxHandler({});  // notices to standard error, read by the test
        LimitAddressSpace(AddressSpaceInUse() + (64ull << 10));
        _exit(ConvertFileToUnicode(source_, destination_) == -1 && !test::Exists(destination_) ? 0
                                                                                               : 1);
      },
      ::testing::ExitedWithCode(0), "提示: 内存不足");
  EXPECT_EQ(test::TakeSnapshot(src_), before);
}
#endif

}  // namespace
