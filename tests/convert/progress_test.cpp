// The progress seam: a conversion tells how far it has got after every block, and
// one that is told to stop leaves no destination and shows no notice.

#include "convert/progress.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "convert/conversion_test.h"

namespace {

// Installs a progress handler for as long as it lives.
class ProgressScope {
 public:
  explicit ProgressScope(convert::ProgressHandler handler)
      : previous_(convert::SetProgressHandler(std::move(handler))) {}
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  ~ProgressScope() { convert::SetProgressHandler(std::move(previous_)); }

 private:
  convert::ProgressHandler previous_;
};

class Progress : public test::ConversionTest {};

const std::string kThreeBlocks(std::size_t{1} << 20, 'a');  // 2 MiB of output and a mark

TEST_F(Progress, ReportedAfterEveryBlockUpToTheWholeFile) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  const ProgressScope scope([&](std::uint64_t done, std::uint64_t total) {
    seen.emplace_back(done, total);
    return true;
  });
  EXPECT_EQ(Convert(kThreeBlocks), 0);
  const std::uint64_t total = kThreeBlocks.size();
  // The first block holds the mark, so it takes one byte less of the text.
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                      {(1 << 19) - 1, total}, {(1 << 20) - 1, total}, {total, total}}));
}

// A file the conversion created is removed; one that was there is emptied (it may
// be a source seen through a mirror, so it is never removed).
TEST_F(Progress, StoppedBetweenBlocksLeavesNoPartOfTheTextAndNoNotice) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "replacing a file" : "a new file");
    if (existing) test::WriteFile(destination_, "old");
    int calls = 0;
    const ProgressScope scope([&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    EXPECT_EQ(Convert(kThreeBlocks), -1);
    EXPECT_EQ(calls, 2);
    struct stat status;
    if (existing) {
      EXPECT_EQ(test::ReadFile(destination_), "") << "a partial file was left";
    } else {
      EXPECT_NE(::stat(destination_.c_str(), &status), 0) << "a partial file was left";
    }
    EXPECT_TRUE(notices_.notices().empty());
  }
}

}  // namespace
