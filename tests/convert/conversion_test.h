// A fixture for tests of ConvertFileToUnicode: a source folder and a separate
// destination folder in a fresh temporary directory, and the notices recorded.
// Every conversion made through it checks that nothing under the source folder
// changed ("nothing lost").
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "convert/convert_file.h"
#include "support/notice_recorder.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace test {

class ConversionTest : public ::testing::Test {
 protected:
  ConversionTest() {
    EXPECT_EQ(::mkdir(src_.c_str(), 0755), 0);
    EXPECT_EQ(::mkdir(dst_.c_str(), 0755), 0);
  }

  // Converts source into destination; the source folder must be left exactly as
  // it was.
  int Run(const std::string& source, const std::string& destination) {
    const Snapshot before = TakeSnapshot(src_);
    const int result = ConvertFileToUnicode(source, destination);
    EXPECT_EQ(TakeSnapshot(src_), before) << "the source folder changed";
    return result;
  }

  // Writes bytes to source_ and converts it into destination_.
  int Convert(const std::string& bytes) {
    WriteFile(source_, bytes);
    return Run(source_, destination_);
  }

  static std::vector<Notice> Only(const std::string& text) { return {{text, "提示"}}; }

  TempDir dir_;
  NoticeRecorder notices_;
  const std::string src_ = dir_ / "src";
  const std::string dst_ = dir_ / "dst";
  std::string source_ = src_ + "/in.txt";
  std::string destination_ = dst_ + "/out.txt";
};

}  // namespace test
