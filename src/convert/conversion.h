// What a conversion reads its text as, and what it writes it as.
#pragma once

#include <cstddef>
#include <vector>

#include "code_pages/encoding.h"

namespace convert {

struct Conversion {
  // The source's encoding. A legacy code page refuses a source that begins with
  // a UTF-16 mark; UTF-8 and UTF-16 read a source by its mark when it has one.
  code_pages::Encoding from = code_pages::Encoding::kCp936;
  // The destination's form, with its mark (none for UTF-8).
  code_pages::OutputForm to = code_pages::OutputForm::kUtf16Le;
  // A text with bytes its encoding does not map fails instead (Status::kUnmappable).
  bool strict = false;
  // The outcome counts the units written for bytes the encoding does not map
  // (always with strict). Off by default: counting them costs a code page's
  // text that holds its default character ("?") a second walk of each block,
  // and the window has no use for the count.
  bool count_replaced = false;
  // Not empty: the source's encoding is told among these, in their order of
  // preference (detection/detect.h), from its first kDetectionWindow bytes, and
  // from is not used. A source whose encoding cannot be told is not converted
  // (Status::kUncertain), nor is one whose later bytes are not valid in it.
  std::vector<code_pages::Encoding> detect_among;
};

// The bytes a source's encoding is told from.
inline constexpr std::size_t kDetectionWindow = std::size_t{64} << 10;

}  // namespace convert
