// The folder panels' masks: the text-only filter on, and off.
#pragma once

namespace listing {

inline constexpr const char* kTextFilesMask = "*.txt;*.lrc;*.ini";
inline constexpr const char* kAllFilesMask = "*.*";

}  // namespace listing
