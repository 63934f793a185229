/*
 * Turns an outcome into the window's text and shows it; an empty text stands for no notice, so
 * NoticeText alone decides whether a box appears.
 */
#include "convert/outcome_notice.h"

#include "convert/message_box.h"
#include "convert/notices.h"
#include "listing/display_text.h"

namespace convert {

std::string NoticeText(const Outcome& outcome) {
  // Without a default label, a compiler can warn when a new Status has no case here.
  switch (outcome.status) {
    case Status::kWritten:
    case Status::kSkipped:
    case Status::kStopped:
      return {};
    case Status::kSourceMissing:
    case Status::kNotARegularFile:
      return notice::kFileMissing;
    case Status::kUnreadable:
    case Status::kUnmappable:  // the window's conversions are never strict
    case Status::kUncertain:   // nor do they tell the encoding
      // The step decides, not the status: a failure at kOpen gives the same text as a missing
      // file.
      return outcome.step == Step::kRead ? notice::kReadFailed : notice::kFileMissing;
    case Status::kAlreadyUnicode:
      return listing::DisplayText(outcome.path) + "\n" + notice::kAlreadyUnicode;
    case Status::kCannotCreate:
    case Status::kRefusedByRun:
    case Status::kLinked:  // in place and undoing are the command's alone
    case Status::kChanged:
      return notice::kCreateFailed;
    case Status::kCannotWrite:
      return notice::kWriteFailed;
    case Status::kNoMemory:
      return notice::kOutOfMemory;
  }
  // Reached only by a value that is no enumerator, since each one returns above.
  return {};
}

bool ShowNotice(const Outcome& outcome) {
  const std::string text = NoticeText(outcome);
  if (text.empty()) return false;
  MessageBox(text, notice::kCaption);
  return true;
}

}  // namespace convert
