// The streaming conversion: bytes read in blocks from a descriptor, written as
// FF FE and UTF-16LE to another, in constant memory whatever the length.
#pragma once

#include <functional>

namespace cli {

enum class StreamResult {
  kConverted,
  kUnicode,  // the input begins with FF FE or FE FF: nothing was written
  kReadFailed,
  kCreateFailed,  // open_output gave no descriptor
  kWriteFailed,
  kStopped,  // a stop signal came
};

// Converts everything read from input. open_output is called once the input's
// first two bytes are known not to be a UTF-16 mark and returns the descriptor to
// write to (-1 when it cannot be opened). A pair of bytes split between two
// reads is decoded as one character.
StreamResult ConvertStream(int input, const std::function<int()>& open_output);

}  // namespace cli
