// Text of any encoding (encoding.h) into UTF-16 units, a block at a time: the
// one entry the conversion uses, whichever decoder the encoding has.
#pragma once

#include <cstddef>
#include <string_view>

#include "code_pages/encoding.h"

namespace code_pages {

struct Decoded {
  std::size_t read = 0;     // bytes of text used
  std::size_t written = 0;  // code units written
  // Units that stand for bytes the encoding does not map: U+FFFD, or a code
  // page's default unit.
  std::size_t replaced = 0;
  // Of those, in code page 936: the four-byte GB18030 sequences met (each gave
  // two), a sign that the text is GB18030.
  std::size_t four_byte_sequences = 0;
};

// Decodes text, which begins at a character, into output, which has room for
// text.size() units. When last is false, a character that the end of text cuts
// off is left unread (at most 3 bytes), to begin the next block. With
// count_replaced false, a double-byte code page's replaced units are not
// counted (0), which saves a pass over the units.
Decoded DecodeText(Encoding encoding, std::string_view text, bool last, char16_t* output,
                   bool count_replaced = true);

}  // namespace code_pages
