// The command's line for what a conversion did: "WHAT: REASON" after the path,
// where WHAT is the step that failed and REASON the system's text for the
// error number (strerror, in the locale's language).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/outcome.h"

namespace cli {

// Empty when the outcome needs no line (written, skipped, stopped).
std::string OutcomeMessage(const convert::Outcome& outcome);

// "WHAT: REASON" for a step and an error number.
std::string FailureMessage(const char* what, int error);

// text with its "{n}" replaced by number, or by value.
std::string WithNumber(const char* text, std::uint64_t number);
std::string Filled(const char* text, std::string_view value, std::string_view field = "{n}");

// The summary's first two lines, as the window words them (without the last
// line feed).
std::string RunSummary(int successes, int failures);

// The line after a written file whose bytes were not all mapped (empty when
// all were): how many were replaced, and for code page 936 text holding
// four-byte GB18030 sequences, that -f gb18030 reads them.
std::string ReplacedMessage(const convert::Outcome& outcome);

}  // namespace cli
