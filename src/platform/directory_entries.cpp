/*
 * Opens directories, tells what kind an entry is and sorts names by their keys.
 */
#include "platform/directory_entries.h"

#include <sys/stat.h>

#include <algorithm>

namespace platform {

DirectoryHandle OpenDirectory(const std::string& path) {
  return DirectoryHandle(::opendir(path.c_str()), ::closedir);
}

bool EntryIs(DIR* directory, const dirent& entry, mode_t kind) {
  if (entry.d_type == IFTODT(kind)) return true;
  // Only a link, or an entry whose type was not reported, needs the fstatat below; it follows
  // links, so a broken one is of no kind.
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  return ::fstatat(::dirfd(directory), entry.d_name, &status, 0) == 0 &&
         (status.st_mode & S_IFMT) == kind;
}

std::vector<std::string> SortedNames(std::vector<std::pair<std::u32string, std::string>> keyed) {
  // Pairs compare by key, then by name, which puts equal keys in byte order.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
  return names;
}

}  // namespace platform
