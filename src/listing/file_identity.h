// Which file a path or a descriptor leads to: its device and inode number.
#pragma once

#include <sys/stat.h>

#include <compare>
#include <optional>
#include <string>

namespace listing {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

inline FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

// a and b are one file (by whatever names they were looked at).
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return IdentityOf(a) == IdentityOf(b);
}

// The identity of what path leads to (links followed); nothing when it leads nowhere.
inline std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

// Paths a and b lead to one file or folder (links followed); false when either
// leads nowhere.
inline bool SameFileOnDisk(const std::string& a, const std::string& b) {
  const auto first = IdentityOf(a);
  return first && first == IdentityOf(b);
}

}  // namespace listing
