// Random hanzi for sample texts, shared by the tests and the benchmarks.
#pragma once

#include <random>
#include <string>

namespace sample {

// Appends one random character of GB2312's level-1 and level-2 hanzi (B0-F7 x
// A1-FE, less D7FA-D7FE, which GB2312 leaves empty and iconv refuses) as its two
// bytes: a pair that code page 936, GB18030 and iconv's GB2312 all map alike.
inline void AppendGb2312Hanzi(std::string& text, std::mt19937& random) {
  unsigned lead, trail;
  do {
    lead = 0xB0 + random() % (0xF7 - 0xB0 + 1);
    trail = 0xA1 + random() % (0xFE - 0xA1 + 1);
  } while (lead == 0xD7 && trail > 0xF9);
  text.push_back(static_cast<char>(lead));
  text.push_back(static_cast<char>(trail));
}

}  // namespace sample
