// Deterministic sample texts in code page 936 for the benchmarks.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

enum class Sample {
  kAscii,        // printable ASCII with CR LF line breaks
  kHalfChinese,  // characters chosen at random, half Chinese, half ASCII
  kChinese,      // 95% Chinese, lines of about 40 characters ending in CR LF
};

// A text of exactly size bytes (built once per sample and size, then cached).
const std::string& SampleText(Sample sample, std::size_t size);
const char* SampleName(Sample sample);

}  // namespace bench
