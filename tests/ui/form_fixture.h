// Starts the main window in a fresh directory, as the program starts in the
// directory it is run from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <memory>
#include <string>

#include "support/notice_recorder.h"
#include "support/temp_dir.h"
#include "ui/tform1.h"

namespace test {

inline std::string Text(const QLabel* label) { return label->text().toStdString(); }

class FormTest : public ::testing::Test {
 protected:
  // Creates the window in start_dir (the fixture's directory by default).
  void StartIn(const std::string& start_dir) {
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(start_dir.c_str()), 0);
    form_ = std::make_unique<TForm1>();
    ASSERT_EQ(::chdir(previous), 0);
  }
  void Start() { StartIn(dir_.path()); }

  TempDir dir_;
  NoticeRecorder notices_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace test
