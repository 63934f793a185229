// The file lists' masks for the text-only filter.
#pragma once

inline constexpr const char* kTextFilesMask = "*.txt;*.lrc;*.ini";
inline constexpr const char* kAllFilesMask = "*.*";
