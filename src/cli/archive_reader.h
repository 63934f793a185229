// An archive (zip, 7z, tar with any compression, and whatever else libarchive
// reads) read entry by entry, as a folder tree whose files can be streamed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

struct archive;
struct archive_entry;

namespace cli {
struct ArchiveLibrary;
}

namespace cli {

struct ArchiveEntry {
  enum class Kind { kFile, kFolder, kLink, kOther };
  Kind kind = Kind::kOther;
  std::string path;  // its bytes as the archive holds them
  std::uint64_t size = 0;
  mode_t permissions = 0644;
  std::time_t modified = 0;
  bool encrypted = false;
};

class ArchiveReader {
 public:
  ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ~ArchiveReader();

  // Opens the file open as fd (left open) and reads its first entry's header:
  // false when its bytes are no archive libarchive knows (a text file). A
  // compressed stream is an archive, damaged when it holds none.
  bool Open(int fd);

  enum class Next { kEntry, kEnd, kBroken };
  // The next entry; kBroken, with Error(), when the archive cannot be read on.
  Next NextEntry(ArchiveEntry& entry);

  // Writes the current entry's bytes to fd until its end; false, with Error(),
  // when they cannot all be read (a damaged or encrypted entry) or written.
  bool CopyTo(int fd);

  // What libarchive said of the last failure.
  std::string Error() const;

 private:
  const ArchiveLibrary* lib_ = nullptr;  // loaded by Open, when the bytes may be an archive
  archive* archive_ = nullptr;
  archive_entry* current_ = nullptr;
  bool first_pending_ = false;  // Open read the first header already
  int status_ = 0;              // of the header read last
};

}  // namespace cli
