// The window's notice for what a conversion did (caption "提示").
#pragma once

#include <string>

#include "convert/outcome.h"

namespace convert {

// The notice's text; empty when the outcome shows none (written, skipped, stopped).
std::string NoticeText(const Outcome& outcome);

// Shows the notice for outcome (convert::MessageBox), if it has one; true when it did.
bool ShowNotice(const Outcome& outcome);

}  // namespace convert
