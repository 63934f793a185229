// The run's steps as both front ends take them: every file converted through
// the conversion core with the run's claims, its outcome counted (written, a
// failure, or neither when stopped or skipped), and the figures of the summary.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "convert/conversion_test.h"
#include "convert/outcome_notice.h"
#include "run/conversion_run.h"
#include "support/reference_units.h"

using namespace std::string_literals;

namespace {

using convert::Status;

// Answers false to the first question whatever the figures, so a conversion given this observer
// ends as kStopped.
class StopAtOnce final : public convert::Observer {
 public:
  bool Continue(std::uint64_t, std::uint64_t) override { return false; }
};

class RunSteps : public test::ConversionTest {};

// One run takes every outcome in turn. The test keeps its own tallies beside the run's counters
// and compares them at the end, so a Convert call added here must also be reflected in written or
// failed, unless it is stopped.
TEST_F(RunSteps, EachOutcomeCountedAndEachWrittenFileWhole) {
  const struct {
    const char* name;
    // Texts holding a NUL need the s suffix: built from a plain literal, the string would end at
    // the first \0. In b.lrc the literal is split because \xFE followed by a would be read as one
    // longer hex escape.
    std::string text;
    Status status;
  } cases[] = {
      {"a.txt", "\xC4\xE3\xBA\xC3, world\r\n", Status::kWritten},
      {"b.lrc",
       "\xFF\xFE"
       "a\0"s,
       Status::kAlreadyUnicode},
      {"c.ini", "\xFE\xFF\0a"s, Status::kAlreadyUnicode},
      {"d.txt", "\xEF\xBB\xBF\xC4\xE3", Status::kWritten},
      {"e.txt", "", Status::kWritten},
      {"f.txt", "a\0\xC4\xE3"s, Status::kWritten},
      {"g.txt", "\x81", Status::kWritten},
      {"h.txt", "read-only there", Status::kCannotCreate},
      {"large.txt", std::string(3 << 20, '\xC4'), Status::kWritten},
  };
  std::vector<std::string> sources;
  for (const auto& c : cases) {
    test::WriteFile(src_ + "/" + c.name, c.text);
    sources.push_back(src_ + "/" + c.name);
  }
  test::WriteFile(dst_ + "/h.txt", "kept");
  // The read-only mode is what makes h.txt end in kCannotCreate; its content is compared again
  // later to show that the refused conversion left it alone.
  ASSERT_EQ(::chmod((dst_ + "/h.txt").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir((src_ + "/sub.txt").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("missing", (src_ + "/dangling.txt").c_str()), 0);

  run::ConversionRun run(src_, dst_, sources);
  ASSERT_FALSE(run.DestinationIsSource());
  int written = 0, failed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const convert::Outcome outcome = run.Convert(src_ + "/" + c.name, dst_ + "/" + c.name, nullptr);
    EXPECT_EQ(outcome.status, c.status);
    if (outcome.Written()) {
      ++written;
      EXPECT_EQ(outcome.path, dst_ + "/" + c.name);
      EXPECT_EQ(test::ReadFile(dst_ + "/" + c.name), test::ReferenceFile(c.text));
    } else {
      ++failed;
      EXPECT_FALSE(convert::NoticeText(outcome).empty());
    }
  }
  // Neither name is in sources or in the table, so their failures are added to the tally here.
  for (const char* not_a_file : {"sub.txt", "dangling.txt"}) {
    SCOPED_TRACE(not_a_file);
    const convert::Outcome outcome =
        run.Convert(src_ + "/" + not_a_file, dst_ + "/" + not_a_file, nullptr);
    EXPECT_EQ(outcome.status, Status::kNotARegularFile);
    EXPECT_EQ(outcome.path, src_ + "/" + not_a_file);
    EXPECT_EQ(convert::NoticeText(outcome), "该文件不存在");
    ++failed;
  }
  EXPECT_EQ(test::ReadFile(dst_ + "/h.txt"), "kept");

  // Stopped, skipped: neither written nor failed.
  StopAtOnce stop;
  // a.txt converted successfully above, so only the observer can account for the different status.
  // Neither tally changes.
  EXPECT_EQ(run.Convert(src_ + "/a.txt", dst_ + "/again.txt", &stop).status, Status::kStopped);
  EXPECT_FALSE(test::Exists(dst_ + "/again.txt"));
  run.CountSkipped();
  EXPECT_TRUE(run.FlushAndCount());

  // The table gives 6 written and 3 failed; the directory and the dangling link raise the failures
  // to 5.
  EXPECT_EQ(run.Successes(), written);
  EXPECT_EQ(run.Failures(), failed);
  EXPECT_EQ(run.Skipped(), 1);
  EXPECT_TRUE(notices_.notices().empty()) << "the run itself shows no notice";
}

}  // namespace
