// Zip archives written byte by byte, as archivers on Chinese Windows write
// them: each entry's name as the bytes given, with or without the flag that
// says it is UTF-8, its data stored (uncompressed) with its CRC.
#pragma once

#include <string>
#include <vector>

namespace test {

struct ZipEntry {
  std::string name;  // bytes
  std::string data;
  bool utf8_flag = false;
  bool encrypted = false;  // marked so: the data is not encrypted, and unreadable as such
};

std::string ZipFile(const std::vector<ZipEntry>& entries);

}  // namespace test
