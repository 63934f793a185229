// File and folder names written in UTF-8, for a destination whose names must be
// readable wherever it goes (--convert-names).
#pragma once

#include <string>
#include <string_view>

#include "code_pages/encoding.h"

namespace listing {

// name in UTF-8: a name that is valid UTF-8 as a whole is kept as it is; any
// other is decoded from encoding, as a file's text is (what the encoding does
// not map becomes U+FFFD). A name is decided as a whole, never piece by piece.
std::string NameInUtf8(std::string_view name, code_pages::Encoding encoding);

// Each name of path as NameInUtf8 writes it, "/" between them (empty names and
// "." left out, as listing::NamesOf gives them).
std::string PathInUtf8(std::string_view path, code_pages::Encoding encoding);

}  // namespace listing
