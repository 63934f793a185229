// Writes one of the benchmarks' sample texts (code page 936) to a file:
//
//   write_sample_text ascii|half_chinese|chinese_95 SIZE FILE

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sample_text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: write_sample_text ascii|half_chinese|chinese_95 SIZE FILE\n");
    return 2;
  }
  bench::Sample sample{};
  bool known = false;
  for (const bench::Sample s :
       {bench::Sample::kAscii, bench::Sample::kHalfChinese, bench::Sample::kChinese}) {
    // Matching against SampleName keeps these names equal to the benchmark labels.
    if (std::strcmp(argv[1], bench::SampleName(s)) == 0) {
      sample = s;
      known = true;
    }
  }
  char* end = nullptr;
  const unsigned long long size = std::strtoull(argv[2], &end, 10);
  // Refuses an argument without digits and one with anything after them: "64M" stops at the M.
  if (!known || end == argv[2] || *end != '\0') {
    std::fprintf(stderr, "write_sample_text: unknown sample or bad size\n");
    return 2;
  }
  const std::string& text = bench::SampleText(sample, size);
  std::FILE* out = std::fopen(argv[3], "wb");
  // The order matters: nothing is written to a null stream, and fclose is checked because buffered
  // bytes may reach the disk only then, so a full disk can show up here first.
  if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
