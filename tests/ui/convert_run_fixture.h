// The window started in a folder of source files, its destination panel on an
// empty folder beside it; every test ends by checking that no source changed.
#pragma once

#include <sys/stat.h>

#include <QPushButton>
#include <map>
#include <memory>
#include <string>

#include "form_fixture.h"
#include "support/snapshot.h"
#include "support/summary_text.h"
#include "support/tmpfs_mount.h"

namespace test {

inline Notice Summary(int successes, int failures) {
  return {SummaryText(successes, failures), "转换完成"};
}

inline const Notice kMissing{"该文件不存在", "提示"};

class ConvertRun : public FormTest {
 protected:
  // Source files in dir_/src, the destination dir_/out; the window starts in src
  // and its destination panel is moved to out. With out_tmpfs, out is a tmpfs of
  // those options where one can be mounted (a run flushes what it wrote, and
  // many files flushed to a disk mounted with "discard" take long to remove).
  void StartWith(const std::map<std::string, std::string>& files, const char* out_tmpfs = nullptr) {
    ASSERT_EQ(::mkdir(src_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(out_.c_str(), 0755), 0);
    if (out_tmpfs) out_mount_ = std::make_unique<TmpfsMount>(out_, out_tmpfs);
    for (const auto& [name, bytes] : files) WriteFile(src_ + "/" + name, bytes);
    before_ = TakeSnapshot(src_);
    StartIn(src_);
    ASSERT_TRUE(form_->DDirectoryLB->SetDirectory(out_));
  }
  void Convert() { form_->ConvertBtn->click(); }
  void TearDown() override {
    if (!before_.empty()) {
      EXPECT_EQ(TakeSnapshot(src_), before_) << "a source file changed";
    }
    form_.reset();
    out_mount_.reset();
  }

  std::string src_ = dir_ / "src";
  std::string out_ = dir_ / "out";
  Snapshot before_;
  std::unique_ptr<TmpfsMount> out_mount_;
};

}  // namespace test
