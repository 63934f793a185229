// Conversion of ANSI (code page 936) text files to UTF-16 little-endian with a
// byte-order mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Converts the file at source into destination: FF FE, then the text's UTF-16 code
// units little-endian. Returns 0 when the destination was written and -1 on any
// failure, after showing a notice (caption "提示") that says what went wrong.
// A source that begins with FF FE or FE FF is refused. Nothing is ever written to
// the source; a failed conversion leaves no destination file behind.
int ConvertFileToUnicode(const std::string& source, const std::string& destination);

// Converts ANSI text (every byte of it, NUL bytes included) to UTF-16 code units.
// With capacity 0 returns the number of units the text needs; otherwise writes at
// most capacity units to output and returns the number written.
std::size_t AnsiToWide(std::string_view text, char16_t* output, std::size_t capacity);
