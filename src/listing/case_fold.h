// Letter case folded away, for comparisons of names that ignore it: Unicode's
// simple case folding, as a table made from ICU while building.
#pragma once

#include <string>
#include <string_view>

namespace listing {

// The folded form of one code point (itself when it has none).
char32_t FoldCase(char32_t code);

// The characters of a name, case-folded. A byte that is not part of valid UTF-8
// stands for itself, as the lone surrogate U+DC00 + byte, so that every name has
// a key and different bytes never fold together.
std::u32string FoldCase(std::string_view name);

}  // namespace listing
