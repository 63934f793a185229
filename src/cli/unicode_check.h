// Telling a file that is already Unicode, for --skip-unicode.
#pragma once

#include <string>
#include <string_view>

#include "convert/conversion.h"

namespace cli {

// Tracks whether a stream of bytes, given in pieces, is valid UTF-8 holding at
// least one character beyond ASCII.
class Utf8Checker {
 public:
  // The next piece; false as soon as the bytes cannot be valid UTF-8.
  bool Add(std::string_view bytes);
  // At the end of the stream: valid UTF-8 with a character beyond ASCII.
  bool Finish() const { return valid_ && non_ascii_ && pending_.empty(); }
  // At the end of the stream: valid UTF-8, ASCII alone too.
  bool Valid() const { return valid_ && pending_.empty(); }

 private:
  bool valid_ = true;
  bool non_ascii_ = false;
  std::string pending_;  // the start of a character cut by the piece's end
};

// True when the file at path begins with FF FE, FE FF or EF BB BF, or is valid
// UTF-8 holding at least one character beyond ASCII. False when it cannot be
// read (its conversion then says why).
bool IsAlreadyUnicode(const std::string& path);

// True when converting the file at path with conversion would convert it a
// second time: it begins with the mark of conversion's form; or conversion
// reads a legacy code page and the file is already Unicode (IsAlreadyUnicode),
// or is valid UTF-8 (ASCII too) and the form is UTF-8 without a mark; or
// conversion reads Unicode into UTF-8 without a mark, and the file is valid
// UTF-8 with neither a UTF-16 mark nor a NUL byte. False when it cannot be read.
bool IsConverted(const std::string& path, const convert::Conversion& conversion);

}  // namespace cli
