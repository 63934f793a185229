// The text of --help, with the source panel's mask in it.
#pragma once

#include <string>

namespace cli {

std::string HelpText();

}  // namespace cli
