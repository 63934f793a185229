/*
 * Puts the outcome of a conversion into words for the user. OutcomeMessage chooses by status: a
 * fixed text, the doubt about an encoding, or what failed followed by the reason. Texts with a
 * place for a value go through Filled, and an empty result means that there is nothing to say.
 */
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
  // A failure without a step is told in the same words as a failed creation.
  return text::kCreateFailed;
}

// Asks the refusal first, then the status, and the system's error number last, since a refusal or
// a claimed file need not have set one.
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
  // With an error number set, the system's own text is used instead.
  if (outcome.status == convert::Status::kNotARegularFile && outcome.error == 0) {
    return text::kNotARegularFile;
  }
  // A later strerror call may overwrite this text; OutcomeMessage copies it into a string at once.
  return std::strerror(outcome.error);
}

}  // namespace

std::string Filled(const char* text, std::string_view value, std::string_view field) {
  std::string filled = text;
  // Only the first place is filled, and a text without the field comes back unchanged. The value
  // put in is not searched again.
  const std::size_t at = filled.find(field);
  if (at != std::string::npos) filled.replace(at, field.size(), value);
  return filled;
}

std::string WithNumber(const char* text, std::uint64_t number) {
  return Filled(text, std::to_string(number));
}

std::string RunSummary(int successes, int failures) {
  // The counts must not be negative: the cast would turn -1 into a huge number.
  return WithNumber(text::kSucceeded, static_cast<std::uint64_t>(successes)) + "\n" +
         WithNumber(text::kFailed, static_cast<std::uint64_t>(failures));
}

std::string ReplacedMessage(const convert::Outcome& outcome) {
  // Replaced characters matter only in a file that was really written.
  if (!outcome.Written() || outcome.replaced == 0) return {};
  std::string message = WithNumber(text::kReplaced, outcome.replaced);
  if (outcome.four_byte_sequences > 0) message += text::kLooksLikeGb18030;
  return message;
}

namespace {

std::string EncodingNames(const std::vector<code_pages::Encoding>& encodings) {
  std::string names;
  for (const code_pages::Encoding encoding : encodings) {
    if (!names.empty()) names += text::kOr;
    names += code_pages::NameOf(encoding);
  }
  return names;
}

// Why a file's encoding cannot be told, "cannot tell the encoding (cp936 or
// cp950)".
std::string UncertainMessage(detection::Doubt doubt,
                             const std::vector<code_pages::Encoding>& between) {
  std::string why;
  switch (doubt) {
    case detection::Doubt::kTie:
      why = EncodingNames(between);
      break;
    case detection::Doubt::kBinary:
      why = text::kLooksBinary;
      break;
    // An empty list and a filled one are different cases here: the first has its own text, the
    // second names the encodings in between.
    case detection::Doubt::kNoReading:
      why = between.empty() ? text::kNoCandidateReads.str()
                            : Filled(text::kNotPastWindow, EncodingNames(between));
      break;
    case detection::Doubt::kImplausible:
      why = Filled(text::kUnlikelyText, EncodingNames(between));
      break;
    case detection::Doubt::kNone:
      break;
  }
  // The reason is complete before it goes into the outer text, so the two fillings can't mix.
  return Filled(text::kCannotTell, why);
}

}  // namespace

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
    // The reason stands alone here, with no failed step before it.
    case convert::Status::kLinked:
      return Reason(outcome);
    case convert::Status::kUncertain:
      return UncertainMessage(outcome.doubt, outcome.between);
    default:
      return std::string(WhatFailed(outcome.step)) + ": " + Reason(outcome);
  }
}

}  // namespace cli
