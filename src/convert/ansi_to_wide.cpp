#include "code_pages/code_page_936.h"
#include "convert/convert_file.h"

// The system's ANSI code page is 936.
std::size_t AnsiToWide(std::string_view text, char16_t* output, std::size_t capacity) {
  return cp936::Decode(text, output, capacity);
}
