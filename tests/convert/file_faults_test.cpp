// Faults around one conversion: a destination file system that fills up or is
// read-only, a file size limit, permission bits (checked as an unprivileged user),
// and names that are awkward to handle. Each case checks the notice, the result,
// the source folder (left exactly as it was) and the destination folder (no
// partial file).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "convert/conversion_test.h"
#include "support/tmpfs_mount.h"
#include "support/unprivileged.h"

using namespace std::string_literals;
using test::Notice;

namespace {

// 100,000 bytes of text; its conversion is about 200 KB, more than the tmpfs holds.
std::string LargeText() {
  std::string text;
  while (text.size() < 100'000) text += "\xC4\xE3\xBA\xC3, world\r\n";
  return text.substr(0, 100'000);
}

class FileFaults : public test::ConversionTest {};

TEST_F(FileFaults, DestinationFileSystemFullOrReadOnly) {
  const struct {
    const char* name;
    const char* options;  // of the tmpfs that is the destination folder
    std::size_t filler;   // bytes of another file there, 0 for none
    bool existing;        // out.txt there before the run
    bool read_only;       // remounted read-only before the run
    const char* notice;
  } cases[] = {
      {"fills up during the write", "size=64k", 0, false, false, "写入文件失败"},
      {"fills up while replacing a file", "size=64k", 0, true, false, "写入文件失败"},
      {"full before the write", "size=64k", 64 << 10, false, false, "写入文件失败"},
      {"no inode left for the file", "size=64k,nr_inodes=1", 0, false, false, "新建文件失败"},
      {"read-only file system", "size=64k", 0, true, true, "新建文件失败"},
  };
  test::WriteFile(source_, LargeText());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TmpfsMount mount(dst_, c.options);
    if (!mount.mounted()) {
      GTEST_SKIP() << "no small tmpfs to fill: " << mount.error();
    }
    if (c.filler) test::WriteFile(dst_ + "/filler.bin", std::string(c.filler, 'f'));
    if (c.existing) test::WriteFile(destination_, "old");
    if (c.read_only) {
      ASSERT_TRUE(mount.MakeReadOnly()) << mount.error();
    }
    test::Snapshot expected = test::TakeSnapshot(dst_);
    notices_.clear();
    EXPECT_EQ(Run(source_, destination_), -1);
    EXPECT_EQ(notices_.notices(), Only(c.notice));
    // Any failure leaves the folder as it was: a file that was there keeps its
    // text, and no temporary file is left.
    EXPECT_EQ(test::TakeSnapshot(dst_), expected);
  }
}

// A file size limit (ulimit -f) stops the write part-way on any machine, root or not.
TEST_F(FileFaults, FileSizeLimitStopsTheWrite) {
  test::WriteFile(source_, LargeText());
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  rlimit limit = saved;
  limit.rlim_cur = 16 << 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int result = Run(source_, destination_);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, -1);
  EXPECT_EQ(notices_.notices(), Only("写入文件失败"));
  EXPECT_EQ(test::ListDirectory(dst_), "");
}

// Permission bits, as an unprivileged user. The modes give the owner and others
// the same rights, so a test run by root (the child drops to nobody) and one run
// by the files' owner mean the same.
TEST_F(FileFaults, PermissionBitsAsAnUnprivilegedUser) {
  const struct {
    const char* name;
    mode_t source, source_folder, destination_folder;
    mode_t existing;  // mode of an out.txt there before the run, 0 for none
    const char* report;
  } cases[] = {
      {"unreadable source", 0, 0755, 0777, 0, "result -1; 提示: 该文件不存在"},
      {"source folder not searchable", 0644, 0646, 0777, 0, "result -1; 提示: 该文件不存在"},
      {"source folder searchable, not listable", 0644, 0111, 0777, 0, "result 0"},
      {"destination folder not writable", 0644, 0755, 0555, 0, "result -1; 提示: 新建文件失败"},
      {"destination folder not searchable", 0644, 0755, 0676, 0, "result -1; 提示: 新建文件失败"},
      {"destination writable by its group only", 0644, 0755, 0777, 0464,
       "result -1; 提示: 新建文件失败"},
  };
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir_ / ("src" + std::to_string(++number));
    const std::string dst = dir_ / ("dst" + std::to_string(number));
    const std::string source = src + "/in.txt", destination = dst + "/out.txt";
    ASSERT_EQ(::mkdir(src.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dst.c_str(), 0755), 0);
    test::WriteFile(source, "\xC4\xE3");
    if (c.existing) test::WriteFile(destination, "old");
    ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
    if (c.existing) {
      ASSERT_EQ(::chmod(destination.c_str(), c.existing), 0);
    }
    // Snapshots are taken while the folders are open (their own modes are not
    // part of them), so a test run by their owner can take them too.
    const test::Snapshot source_before = test::TakeSnapshot(src);
    const test::Snapshot destination_before = test::TakeSnapshot(dst);
    ASSERT_EQ(::chmod(src.c_str(), c.source_folder), 0);
    ASSERT_EQ(::chmod(dst.c_str(), c.destination_folder), 0);

    const std::string report = test::RunUnprivileged([&] {
      test::NoticeRecorder notices;
      std::string text = "result " + std::to_string(ConvertFileToUnicode(source, destination));
      for (const Notice& n : notices.notices()) text += "; " + n.caption + ": " + n.text;
      return text;
    });
    ASSERT_EQ(::chmod(src.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dst.c_str(), 0755), 0);

    EXPECT_EQ(report, c.report);
    EXPECT_EQ(test::TakeSnapshot(src), source_before);
    if (report == "result 0") {
      EXPECT_EQ(test::ReadFile(destination), "\xFF\xFE\x60\x4F");
    } else {
      EXPECT_EQ(test::TakeSnapshot(dst), destination_before);
    }
  }
}

// Names are bytes: each converts to the very same name, and a notice that shows
// the path shows it readably (a name that is not UTF-8 read as GBK, every byte
// that is not valid there either as U+FFFD).
TEST_F(FileFaults, AwkwardNamesKeepTheirNameAndShowReadably) {
  std::string longest;  // 255 bytes, the longest name
  while (longest.size() < 255) longest += "歌";
  const struct {
    const char* why;
    std::string name, shown;
  } cases[] = {
      {"spaces", " two  words .txt", " two  words .txt"},
      {"Chinese", "歌词 周杰伦.lrc", "歌词 周杰伦.lrc"},
      {"line breaks and a tab", "line\nbreak\r\tx.txt", "line\nbreak\r\tx.txt"},
      {"leading dash", "-rf.txt", "-rf.txt"},
      {"only a dash", "-", "-"},
      {"double dash", "--help.ini", "--help.ini"},
      {"GBK bytes, not UTF-8", "\xB8\xE8\xB4\xCA.txt", "歌词.txt"},
      {"a lone FF byte", "a\xFF.txt", "a\uFFFD.txt"},
      {"UTF-8 cut short: a GBK pair", "\xE4\xBD.txt", "浣.txt"},
      {"format and shell characters", "%s%n$(x)`y`'\"\\*?.txt", "%s%n$(x)`y`'\"\\*?.txt"},
      {"255 bytes", longest, longest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string source = src_ + "/" + c.name, destination = dst_ + "/" + c.name;
    notices_.clear();
    test::WriteFile(source, "ab\xC4\xE3");
    EXPECT_EQ(Run(source, destination), 0);
    EXPECT_TRUE(notices_.notices().empty());
    const test::Snapshot written = test::TakeSnapshot(dst_);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.begin()->first, c.name);
    EXPECT_EQ(test::ReadFile(destination),
              "\xFF\xFE"
              "a\0b\0\x60\x4F"s);

    test::WriteFile(source,
                    "\xFF\xFE"
                    "a\0"s);
    EXPECT_EQ(Run(source, destination), -1);
    EXPECT_EQ(notices_.notices(), Only(src_ + "/" + c.shown + "\n是unicode文件"));
    EXPECT_EQ(test::TakeSnapshot(dst_), written);
    ASSERT_EQ(::unlink(source.c_str()), 0);
    ASSERT_EQ(::unlink(destination.c_str()), 0);
  }
}

}  // namespace
