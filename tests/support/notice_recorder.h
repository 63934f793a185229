// Records the program's notices instead of showing them, for as long as it lives.
#pragma once

#include <string>
#include <vector>

#include "convert/message_box.h"

namespace test {

struct Notice {
  std::string text;
  std::string caption;
  bool operator==(const Notice&) const = default;
};

class NoticeRecorder {
 public:
  NoticeRecorder();
  NoticeRecorder(const NoticeRecorder&) = delete;
  NoticeRecorder& operator=(const NoticeRecorder&) = delete;
  ~NoticeRecorder();

  const std::vector<Notice>& notices() const { return notices_; }
  // For a test's own handler that records and then acts.
  std::vector<Notice>& notices_for_test() { return notices_; }
  void clear() { notices_.clear(); }

 private:
  std::vector<Notice> notices_;
  convert::MessageBoxHandler previous_;
};

// Lets gtest print a Notice readably.
void PrintTo(const Notice& notice, std::ostream* out);

}  // namespace test
