// The texts of --help, with the source panel's mask in it, and of --list.
#pragma once

#include <string>

namespace cli {

std::string HelpText();

// The encodings -f reads, a line each: the name, then its aliases; then the
// forms -t writes, in a line of their own.
std::string EncodingList();

}  // namespace cli
