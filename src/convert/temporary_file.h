// The file a conversion writes before it takes the destination's place: made
// beside the destination, hidden, and locked (flock) by its maker for as long as
// it lives, so that a later run can tell the leftovers of a killed one from the
// files of a run still going.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "convert/outcome.h"

namespace convert {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();  // a file not placed is removed

  // Makes the file in folder with mode (less the umask). Where the file system
  // allows, it has no name until it is placed (O_TMPFILE), so that a killed
  // process leaves nothing; elsewhere a hidden name (IsTemporaryName). 0, or the
  // error number.
  int Create(const std::string& folder, mode_t mode);
  // The same in the folder open as folder_fd (any descriptor of it, O_PATH
  // too): the file is made, and later placed, in that folder whatever its path
  // leads to meanwhile.
  int Create(int folder_fd, mode_t mode);
  int fd() const { return fd_; }

  // Gives the file the name name in the folder it was made in. replace: over
  // the file there, in one rename; otherwise name is expected free, and a file
  // that appeared there meanwhile is replaced all the same. Outcome::kWritten,
  // or kCannotWrite with the step and error.
  Outcome Place(const std::string& name, bool replace);

 private:
  int LinkUnder(const std::string& name);  // the unnamed file under name: 0 or errno

  int folder_fd_ = -1;
  std::string name_;  // its hidden name, while it has one and is not placed
  int fd_ = -1;
};

// A name that TemporaryFile gives: ".quillmere-", 16 hex digits, ".tmp".
bool IsTemporaryName(std::string_view name);
// A fresh one of those names, for a file or link made for a moment.
std::string NewTemporaryName();

// Removes the temporary files in folder (or the folder open as folder_fd) that
// no process holds any more (left by a conversion that was killed). A file some
// process holds is left.
void RemoveStaleTemporaryFiles(const std::string& folder);
void RemoveStaleTemporaryFiles(int folder_fd);

}  // namespace convert
