// Names in the command's human messages, quoted when they hold control
// characters, as coreutils' ls and rm quote them ('x.txt'$'\n''y.txt'), so that
// no file name can break a message's line or forge another one.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// text as it is when it has no byte 00-1F or 7F; otherwise its printable runs
// in '...' (a ' as '\'') and its control bytes in $'...' (\n, \t, \r, or \ooo).
std::string Quoted(std::string_view text);

}  // namespace cli
