// Converts one file with ConvertFileToUnicode, as the program does, so that a
// whole conversion can be timed and measured as a process:
//
//   convert_file_bench SOURCE DESTINATION
//
// Exits 0 when the destination was written, 1 otherwise (after the notice on
// standard error).

#include <cstdio>

#include "convert/convert_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: convert_file_bench SOURCE DESTINATION\n");
    return 2;
  }
  return ConvertFileToUnicode(argv[1], argv[2]) == 0 ? 0 : 1;
}
