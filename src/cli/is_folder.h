// Whether a path names a folder (a link to one included).
#pragma once

#include <sys/stat.h>

#include <string>

namespace cli {

inline bool IsFolder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace cli
