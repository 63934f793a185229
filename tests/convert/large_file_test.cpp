// A file over 2 GiB converts whole and correctly. Labelled "large" for CTest: it
// writes about 4 GiB, so the sanitizer build leaves it out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/conversion_test.h"

using namespace std::string_literals;

namespace {

class LargeFile : public test::ConversionTest {};

TEST_F(LargeFile, FileOver2GiB) {
  const off_t length = (2ll << 30) + 1;
  const int fd = ::open(source_.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::pwrite(fd, "\xC4\xE3", 2, 0), 2);
  ASSERT_EQ(::pwrite(fd, "abc", 3, length - 3), 3);  // sparse in between: NUL bytes
  ::close(fd);
  ASSERT_EQ(Run(source_, destination_), 0);
  EXPECT_TRUE(notices_.notices().empty());

  // FF FE, 60 4F for the pair, a U+0000 for every NUL byte, then a b c.
  struct stat status;
  ASSERT_EQ(::stat(destination_.c_str(), &status), 0);
  const off_t units = length - 1;  // the first two bytes make one unit
  ASSERT_EQ(status.st_size, 2 + 2 * units);
  const int out = ::open(destination_.c_str(), O_RDONLY);
  char head[4], tail[6];
  ASSERT_EQ(::pread(out, head, 4, 0), 4);
  ASSERT_EQ(::pread(out, tail, 6, status.st_size - 6), 6);
  EXPECT_EQ(std::string(head, 4), "\xFF\xFE\x60\x4F"s);
  EXPECT_EQ(std::string(tail, 6), "a\0b\0c\0"s);
  std::vector<char> block(1 << 20);
  off_t nonzero_at = -1;
  for (off_t at = 4; at < status.st_size - 6 && nonzero_at < 0;) {
    const auto want = static_cast<size_t>(std::min<off_t>(block.size(), status.st_size - 6 - at));
    const ssize_t got = ::pread(out, block.data(), want, at);
    ASSERT_GT(got, 0);
    const auto it = std::find_if(block.begin(), block.begin() + got, [](char c) { return c != 0; });
    if (it != block.begin() + got) nonzero_at = at + (it - block.begin());
    at += got;
  }
  ::close(out);
  EXPECT_EQ(nonzero_at, -1) << "the NUL bytes must become U+0000";
  ::unlink(destination_.c_str());
}

}  // namespace
