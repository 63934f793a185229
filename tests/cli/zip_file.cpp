/*
 * Builds a zip archive in memory and returns its bytes. One pass over the entries fills two
 * strings side by side: the archive, which takes a local header, name and data, and the central
 * directory, which takes a record pointing back to that header. The directory and the end record
 * follow after the loop, once offset and size are known.
 */
#include "zip_file.h"

#include <zlib.h>

#include <cstdint>

namespace test {
namespace {

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04.
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::string ZipFile(const std::vector<ZipEntry>& entries) {
  std::string zip, directory;
  for (const ZipEntry& entry : entries) {
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                         static_cast<uInt>(entry.data.size())));
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    // Read before the header is appended, so it points at the header's first byte: 0 for the first
    // entry, then 37 after a 5-byte name with 2 bytes of data (30 + 5 + 2).
    const auto offset = static_cast<std::uint32_t>(zip.size());
    const std::uint32_t flags = (entry.utf8_flag ? 0x800 : 0) | (entry.encrypted ? 0x1 : 0);
    // The local header, then the data.
    Put32(zip, 0x04034B50);
    Put16(zip, 10);  // version needed
    Put16(zip, flags);
    Put16(zip, 0);     // stored
    Put16(zip, 0);     // time
    Put16(zip, 0x21);  // date: 1980-01-01
    Put32(zip, crc);
    Put32(zip, size);
    Put32(zip, size);
    Put16(zip, static_cast<std::uint32_t>(entry.name.size()));
    Put16(zip, 0);
    zip += entry.name;
    zip += entry.data;
    // Its record in the central directory.
    Put32(directory, 0x02014B50);
    Put16(directory, 0x031E);  // made on Unix
    Put16(directory, 10);
    Put16(directory, flags);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0x21);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, static_cast<std::uint32_t>(entry.name.size()));
    Put16(directory, 0);  // extra
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    // The upper 16 bits hold the Unix mode, a regular file with 0644.
    Put32(directory, 0100644u << 16);
    Put32(directory, offset);
    directory += entry.name;
  }
  // Must be read before the directory is appended, while the size still marks where it starts.
  const auto directory_offset = static_cast<std::uint32_t>(zip.size());
  zip += directory;
  Put32(zip, 0x06054B50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<std::uint32_t>(entries.size()));
  Put16(zip, static_cast<std::uint32_t>(entries.size()));
  Put32(zip, static_cast<std::uint32_t>(directory.size()));
  Put32(zip, directory_offset);
  Put16(zip, 0);
  return zip;
}

}  // namespace test
