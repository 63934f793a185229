// The block loop of every conversion: bytes read from a descriptor a block at a
// time, decoded, and written to another in the conversion's form (FF FE and
// UTF-16LE by default), in a few megabytes of memory whatever the length. Files
// and the command's filter alike go through it.
#pragma once

#include <cstdint>
#include <functional>

#include "convert/conversion.h"
#include "convert/observer.h"
#include "convert/outcome.h"

namespace convert {

struct StreamSource {
  int fd = -1;
  std::uint64_t length = 0;  // the length it reports (0 for a pipe), for progress and block sizes
  bool regular = false;      // a regular file, whose length is known
};

// fd with the bytes a regular file holds from its offset on; anything else (a
// pipe, a terminal) has no length.
StreamSource StreamSourceOf(int fd);

// Opens where the conversion goes, once the first bytes are known not to be a
// refused UTF-16 mark: a descriptor, or -1 with the failure in outcome.
using OpenOutput = std::function<int(Outcome& outcome)>;

// Converts everything read from source until its end. A character split
// between two reads is decoded once. With a legacy code page, a source that
// begins with FF FE or FE FF gives Status::kAlreadyUnicode and open_output is
// never called; with UTF-8 or UTF-16, a mark at the start says the source's
// form and is not text. The outcome counts what was replaced; a strict
// conversion writes the text up to the first such byte and gives
// Status::kUnmappable. The outcome's path is left empty for the caller. A read
// or write interrupted by a signal asks observer whether to go on.
Outcome ConvertStream(const StreamSource& source, const Conversion& conversion,
                      const OpenOutput& open_output, Observer& observer);

// Writes all of bytes to fd, asking observer whether to go on after an
// interruption; 0, or the error number (ENOSPC when the file takes no more,
// EINTR when observer said stop).
int WriteAll(int fd, const char* bytes, std::size_t length, Observer& observer);

}  // namespace convert
