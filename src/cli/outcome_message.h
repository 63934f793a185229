// The command's line for what a conversion did: "WHAT: REASON" after the path,
// where WHAT is the step that failed and REASON the system's text for the
// error number (strerror, in the locale's language).
#pragma once

#include <string>

#include "convert/outcome.h"

namespace cli {

// Empty when the outcome needs no line (written, skipped, stopped).
std::string OutcomeMessage(const convert::Outcome& outcome);

// "WHAT: REASON" for a step and an error number.
std::string FailureMessage(const char* what, int error);

}  // namespace cli
