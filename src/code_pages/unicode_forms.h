// UTF-8 and UTF-16 read into UTF-16 units, and UTF-16 units written as UTF-8
// or UTF-16 of either byte order. Reading replaces what is not valid with
// U+FFFD, as the WHATWG Encoding Standard's decoders do: in UTF-8 each maximal
// part of a broken sequence gives one U+FFFD and the byte that broke it is read
// again; in UTF-16 each surrogate without its partner gives one, and so does a
// last odd byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace code_pages {

struct UnicodeProgress {
  std::size_t read = 0;      // bytes of text used
  std::size_t written = 0;   // code units written
  std::size_t replaced = 0;  // U+FFFD units written for what was not valid
  bool operator==(const UnicodeProgress&) const = default;
};

// Reads text from the start of a character into output, which has room for
// text.size() units. When last is false, a sequence that the end of text cuts
// off is left unread (at most 3 bytes), for the text that follows.
UnicodeProgress DecodeUtf8(std::string_view text, bool last, char16_t* output);
UnicodeProgress DecodeUtf16(std::string_view text, bool big_endian, bool last, char16_t* output);

// The length of the longest start of text that is whole, valid UTF-8
// characters: text that needs no change to be written as UTF-8.
std::size_t ValidUtf8Length(std::string_view text);

// Writes units (whole surrogate pairs; a surrogate alone is written as U+FFFD)
// as UTF-8 into output, which has room for 3 bytes a unit and one spare byte
// (which it may change). Returns the bytes written.
std::size_t EncodeUtf8(const char16_t* units, std::size_t count, char* output);

// Writes units as UTF-16 in the byte order asked for into output, which has room
// for 2 bytes a unit. Returns the bytes written.
std::size_t EncodeUtf16(const char16_t* units, std::size_t count, bool big_endian, char* output);

}  // namespace code_pages
