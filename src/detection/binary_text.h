// Bytes that are no text in any encoding the detector weighs: NUL bytes,
// control characters text does not hold, or the header of a known binary format.
#pragma once

#include <string_view>

namespace detection {

// The first bytes of an executable, image, sound, archive or database.
bool HasBinaryHeader(std::string_view bytes);

// A byte 00-08, 0E-1A or 1C-1F, or 7F: text holds tabs, line and page breaks
// and ESC (the colours of terminal text), never those. A last 1A is the end
// mark old DOS editors wrote, and text.
bool HasControlBytes(std::string_view bytes);

}  // namespace detection
