/*
 * Reads a folder entry by entry, drops dot names, and pairs each name that passes with its folded
 * form. Both listings end in SortedNames, which orders by those pairs and gives back the names
 * alone.
 */
#include "listing/directory_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "listing/case_fold.h"
#include "listing/file_mask.h"

namespace listing {
namespace {

using KeyedNames = std::vector<std::pair<std::u32string, std::string>>;  // folded name, name

std::vector<std::string> SortedNames(KeyedNames keyed) {
  // Pairs compare by folded name first, then by the name's own bytes, so "A" and "a" share a key
  // and still come out in a fixed order, "A" first.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
  return names;
}

bool Hidden(std::string_view name) { return name.front() == '.'; }  // and "." and ".."

}  // namespace

DirectoryHandle OpenDirectory(const std::string& path) {
  return DirectoryHandle(::opendir(path.c_str()), ::closedir);
}

bool EntryIs(DIR* directory, const dirent& entry, mode_t kind) {
  // The type readdir reports settles most cases without a system call. Links, and file systems
  // that report no type, need the lookup below.
  if (entry.d_type == IFTODT(kind)) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  // The name is looked up relative to the open directory, and flag 0 follows links, so a dangling
  // link fails here and is of no kind.
  return ::fstatat(::dirfd(directory), entry.d_name, &status, 0) == 0 &&
         (status.st_mode & S_IFMT) == kind;
}

std::vector<std::string> ListFiles(const std::string& directory, std::string_view mask) {
  const FileMask patterns(mask);
  KeyedNames keyed;
  const DirectoryHandle dir = OpenDirectory(directory);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (Hidden(name)) continue;
    std::u32string folded = FoldCase(name);
    const int matches = patterns.MatchCount(folded);
    // The mask is tried first, so that the possible lookup in EntryIs is spent on matching names
    // alone.
    if (matches == 0 || !EntryIs(dir.get(), *entry, S_IFREG)) continue;
    keyed.insert(keyed.end(), matches, {std::move(folded), std::string(name)});
  }
  return SortedNames(std::move(keyed));
}

std::optional<std::vector<std::string>> ListSubdirectories(const std::string& directory) {
  const DirectoryHandle dir = OpenDirectory(directory);
  if (!dir) return std::nullopt;
  KeyedNames keyed;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (Hidden(name) || !EntryIs(dir.get(), *entry, S_IFDIR)) continue;
    keyed.emplace_back(FoldCase(name), name);
  }
  return SortedNames(std::move(keyed));
}

}  // namespace listing
