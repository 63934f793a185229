// Destinations that are not what their name suggests, checked on what was really
// opened: a FIFO another process reads, a device behind a link, a link swapped
// for one to the source while converting; and two conversions writing one
// destination at the same time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "convert/conversion_test.h"
#include "support/loop_device.h"
#include "support/reference_units.h"

using namespace std::string_literals;

namespace {

class DestinationFaults : public test::ConversionTest {};

TEST_F(DestinationFaults, FifoWithAReaderIsRefusedAndGetsNothing) {
  ASSERT_EQ(::mkfifo(destination_.c_str(), 0644), 0);
  const int reader = ::open(destination_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Convert("abc"), -1);
  EXPECT_EQ(notices_.notices(), Only("新建文件失败"));
  char buffer[16];
  EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "text went into the FIFO";
  ::close(reader);
}

TEST_F(DestinationFaults, DeviceBehindALinkIsRefusedAndNotWritten) {
  const std::string targets[] = {"/dev/null", "/dev/full", "/dev/zero"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ASSERT_EQ(::symlink(target.c_str(), destination_.c_str()), 0);
    notices_.clear();
    EXPECT_EQ(Convert("abc"), -1);
    EXPECT_EQ(notices_.notices(), Only("新建文件失败"));
    EXPECT_EQ(::unlink(destination_.c_str()), 0) << "the link was removed";
  }
}

TEST_F(DestinationFaults, BlockDeviceBehindALinkIsRefusedAndNotWritten) {
  const std::string image = dir_ / "disk.img";
  const std::string contents(64 << 10, 'z');
  test::WriteFile(image, contents);
  const test::LoopDevice device(image);
  if (!device.attached()) GTEST_SKIP() << "no block device to write to: " << device.error();
  ASSERT_EQ(::symlink(device.path().c_str(), destination_.c_str()), 0);
  EXPECT_EQ(Convert("abc"), -1);
  EXPECT_EQ(notices_.notices(), Only("新建文件失败"));
  EXPECT_EQ(test::ReadFile(image), contents) << "the text was written onto the device";
}

// The destination is a link that another thread keeps pointing at the source and
// then at an ordinary file. Whenever the routine looks, the source must not be the
// file it writes: checked on the opened file, the swap cannot slip in between.
TEST_F(DestinationFaults, LinkSwappedToTheSourceNeverChangesIt) {
  const std::string text = "\xC4\xE3 abc";
  test::WriteFile(source_, text);
  const std::string other = dst_ + "/other.txt";
  test::WriteFile(other, "");
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    const std::string next = dst_ + "/next";
    while (!done) {
      for (const std::string& target : {source_, other}) {
        ::symlink(target.c_str(), next.c_str());
        ::rename(next.c_str(), destination_.c_str());
      }
    }
  });
  int attempts = 0;
  for (; attempts < 20000 && test::ReadFile(source_) == text; ++attempts) {
    ConvertFileToUnicode(source_, destination_);
  }
  done = true;
  swapper.join();
  EXPECT_EQ(attempts, 20000) << "the source was written on attempt " << attempts;
  EXPECT_EQ(test::ReadFile(source_), text);
  for (const auto& notice : notices_.notices())
    EXPECT_EQ(notice, (test::Notice{"新建文件失败", "提示"}));
}

// Two conversions into one destination at once (two windows, or jobs of the
// command line) must end with one complete conversion, never a mixture.
TEST_F(DestinationFaults, TwoConversionsOfOneDestinationGiveOneWhole) {
  const std::string first(3 << 20, 'a'), second(2 << 20, 'b');  // several blocks each
  const std::string a = src_ + "/a.txt", b = src_ + "/b.txt";
  test::WriteFile(a, first);
  test::WriteFile(b, second);
  const std::string from_first = test::ReferenceFile(first),
                    from_second = test::ReferenceFile(second);
  for (int attempt = 1; attempt <= 30; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    int result_a = 1, result_b = 1;
    std::thread other([&] { result_b = ConvertFileToUnicode(b, destination_); });
    result_a = ConvertFileToUnicode(a, destination_);
    other.join();
    EXPECT_EQ(result_a, 0);
    EXPECT_EQ(result_b, 0);
    const std::string written = test::ReadFile(destination_);
    ASSERT_TRUE(written == from_first || written == from_second)
        << "neither conversion: " << written.size() << " bytes";
  }
  EXPECT_TRUE(notices_.notices().empty());
}

}  // namespace
