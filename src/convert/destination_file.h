// The destination of one conversion: opened for writing, checked, locked and
// emptied, then kept or discarded.
#pragma once

#include <sys/stat.h>

#include <string>

namespace convert {

class ConversionRun;

class DestinationFile {
 public:
  DestinationFile() = default;
  DestinationFile(const DestinationFile&) = delete;
  DestinationFile& operator=(const DestinationFile&) = delete;
  ~DestinationFile() { Discard(); }

  // Opens path for writing, creating it when it is missing, without truncating
  // it, and checks what was opened, on the descriptor: it is refused (false, with
  // nothing written to it) when it is no regular file (a FIFO, a device behind a
  // link), when it is the source (source: its status, from the open source), when
  // it is a file with no write permission bit at all (read-only whoever runs the
  // program, root included), or when the active run (conversion_run.h) must not
  // write it. Then it takes an exclusive lock on the file, held until the file is
  // kept or discarded, so that two conversions into one destination write one
  // after the other, and empties it.
  bool Open(const std::string& path, const struct stat& source);
  int fd() const { return fd_; }

  // After a complete write: closes the file; false when closing reports a failed
  // write, and the file is then discarded.
  bool Keep();
  // After a failed or stopped write: empties the file, so that no part of it is
  // left, and removes it if this conversion created it. A file that was there
  // before (which may be a source seen through a mirror) is never removed.
  void Discard();

 private:
  int OpenForWriting();

  std::string path_;
  ConversionRun* run_ = nullptr;  // the active run that holds the claims on it
  int fd_ = -1;
  bool created_ = false;
  struct stat opened_ {};
};

}  // namespace convert
