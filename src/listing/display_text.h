// Byte strings (file names, paths) made fit to show to a user.
#pragma once

#include <string>
#include <string_view>

namespace listing {

// Returns text as valid UTF-8: valid sequences are kept, every byte that is not
// part of one becomes U+FFFD. Nothing is interpreted: no escapes, no markup.
std::string DisplayText(std::string_view bytes);

}  // namespace listing
