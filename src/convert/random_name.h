// Names no other file has, for the files a conversion or a run makes for a moment.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// prefix, 16 random hex digits in small letters, suffix.
std::string RandomName(std::string_view prefix, std::string_view suffix);

}  // namespace convert
