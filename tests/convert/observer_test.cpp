// The conversion core's observer: it sees a conversion advance block by block,
// and stops it anywhere (between blocks, while a lock is waited for), which
// leaves the destination as it was and no temporary file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_test.h"
#include "convert/file_conversion.h"

namespace {

class Watching final : public convert::Observer {
 public:
  explicit Watching(std::function<bool(std::uint64_t, std::uint64_t)> answer)
      : answer_(std::move(answer)) {}
  bool Continue(std::uint64_t done, std::uint64_t total) override { return answer_(done, total); }

 private:
  std::function<bool(std::uint64_t, std::uint64_t)> answer_;
};

class Observer : public test::ConversionTest {
 protected:
  convert::Outcome ConvertWith(convert::Observer& observer) {
    convert::FileRequest request;
    request.source = source_;
    request.destination = destination_;
    request.observer = &observer;
    return convert::ConvertFile(request);
  }
};

const std::string kFiveBlocks(5 << 20, 'a');  // 5 MiB: many blocks

TEST_F(Observer, SeesEveryBlockUpToTheWholeFile) {
  test::WriteFile(source_, kFiveBlocks);
  std::vector<std::uint64_t> done;
  Watching observer([&](std::uint64_t bytes_done, std::uint64_t total) {
    EXPECT_EQ(total, kFiveBlocks.size());
    if (bytes_done > 0) done.push_back(bytes_done);
    return true;
  });
  EXPECT_TRUE(ConvertWith(observer).Written());
  ASSERT_GE(done.size(), 5u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_EQ(done.back(), kFiveBlocks.size());
}

// Stopped after its first blocks: a new destination is not there, one that was
// there holds its old text, and the folder holds nothing else.
TEST_F(Observer, StoppedInsideTheFileLeavesTheDestinationAsItWas) {
  test::WriteFile(source_, kFiveBlocks);
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    if (existing) test::WriteFile(destination_, "old");
    int blocks = 0;
    Watching observer([&](std::uint64_t done, std::uint64_t) { return done == 0 || ++blocks < 3; });
    const convert::Outcome outcome = ConvertWith(observer);
    EXPECT_EQ(outcome.status, convert::Status::kStopped);
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(test::ListDirectory(dst_), existing ? "out.txt" : "");
    if (existing) {
      EXPECT_EQ(test::ReadFile(destination_), "old");
    }
    EXPECT_TRUE(notices_.notices().empty());
  }
}

// Another program holds a lock on the destination: the conversion waits for it,
// asking its observer all the while, and a stop ends the wait at once.
TEST_F(Observer, StopEndsTheWaitForALock) {
  test::WriteFile(source_, "abc");
  test::WriteFile(destination_, "old");
  const int held = ::open(destination_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int asked = 0;
  Watching observer([&](std::uint64_t, std::uint64_t) { return ++asked < 20; });
  const auto start = std::chrono::steady_clock::now();
  const convert::Outcome outcome = ConvertWith(observer);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.status, convert::Status::kStopped);
  EXPECT_EQ(asked, 20);
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(test::ReadFile(destination_), "old");
  EXPECT_EQ(test::ListDirectory(dst_), "out.txt");

  // Once the lock is given up, the conversion goes on and replaces the file.
  ::close(held);
  Watching patient([](std::uint64_t, std::uint64_t) { return true; });
  EXPECT_TRUE(ConvertWith(patient).Written());
  EXPECT_EQ(test::ReadFile(destination_), std::string("\xFF\xFE"
                                                      "a\0b\0c\0",
                                                      8));
}

}  // namespace
