#include "cli/outcome_message.h"

#include <cstring>

#include "cli/texts.h"
#include "convert/notices.h"

namespace cli {
namespace {

const char* WhatFailed(convert::Step step) {
  switch (step) {
    case convert::Step::kOpen:
      return text::kOpenFailed;
    case convert::Step::kRead:
      return text::kReadFailed;
    case convert::Step::kCreate:
      return text::kCreateFailed;
    case convert::Step::kLock:
      return text::kLockFailed;
    case convert::Step::kWrite:
      return text::kWriteFailed;
    case convert::Step::kRename:
      return text::kRenameFailed;
    case convert::Step::kNone:
      break;
  }
  return text::kCreateFailed;
}

const char* Reason(const convert::Outcome& outcome) {
  switch (outcome.refusal) {
    case convert::Refusal::kShortRead:
      return text::kShortRead;
    case convert::Refusal::kNotARegularFile:
      return text::kNotARegularFile;
    case convert::Refusal::kIsTheSource:
      return text::kIsTheSource;
    case convert::Refusal::kNoWriteBit:
      return text::kNoWriteBit;
    case convert::Refusal::kSymbolicLink:
      return text::kSymbolicLink;
    case convert::Refusal::kHardLinked:
      return text::kHardLinked;
    case convert::Refusal::kNone:
      break;
  }
  if (outcome.status == convert::Status::kRefusedByRun) return text::kClaimedByRun;
  if (outcome.status == convert::Status::kNotARegularFile && outcome.error == 0) {
    return text::kNotARegularFile;
  }
  return std::strerror(outcome.error);
}

}  // namespace

std::string Filled(const char* text, std::string_view value) {
  std::string filled = text;
  constexpr std::string_view kValue = "{n}";
  const std::size_t at = filled.find(kValue);
  if (at != std::string::npos) filled.replace(at, kValue.size(), value);
  return filled;
}

std::string WithNumber(const char* text, std::uint64_t number) {
  return Filled(text, std::to_string(number));
}

std::string RunSummary(int successes, int failures) {
  return WithNumber(text::kSucceeded, static_cast<std::uint64_t>(successes)) + "\n" +
         WithNumber(text::kFailed, static_cast<std::uint64_t>(failures));
}

std::string ReplacedMessage(const convert::Outcome& outcome) {
  if (!outcome.Written() || outcome.replaced == 0) return {};
  std::string message = WithNumber(text::kReplaced, outcome.replaced);
  if (outcome.four_byte_sequences > 0) message += text::kLooksLikeGb18030;
  return message;
}

std::string FailureMessage(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

std::string OutcomeMessage(const convert::Outcome& outcome) {
  switch (outcome.status) {
    case convert::Status::kWritten:
    case convert::Status::kSkipped:
    case convert::Status::kStopped:
      return {};
    case convert::Status::kAlreadyUnicode:
      return text::kAlreadyUnicode.str();
    case convert::Status::kNoMemory:
      return text::kOutOfMemory.str();
    case convert::Status::kUnmappable:
      return text::kUnmappable.str();
    case convert::Status::kLinked:
      return Reason(outcome);
    default:
      return std::string(WhatFailed(outcome.step)) + ": " + Reason(outcome);
  }
}

}  // namespace cli
