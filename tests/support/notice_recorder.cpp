/*
 * Swaps in a message box handler that appends to notices_ and puts the previous handler back on
 * destruction, so nested recorders must end in reverse order.
 */
#include "support/notice_recorder.h"

#include <ostream>

namespace test {

NoticeRecorder::NoticeRecorder()
    : previous_(convert::SetMessageBoxHandler(
          [this](const std::string& text, const std::string& caption) {
            notices_.push_back({text, caption});
          })) {}

NoticeRecorder::~NoticeRecorder() { convert::SetMessageBoxHandler(std::move(previous_)); }

void PrintTo(const Notice& notice, std::ostream* out) {
  *out << "{\"" << notice.text << "\", \"" << notice.caption << "\"}";
}

}  // namespace test
