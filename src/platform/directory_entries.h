// Reading a directory for the file controls: what kind an entry is, and the order
// the lists show names in.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using DirectoryHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

// The directory opened for reading; empty when it cannot be listed.
DirectoryHandle OpenDirectory(const std::string& path);

// True when the entry is of the kind given as a file type (S_IFREG, S_IFDIR),
// following a link to what it points at.
bool EntryIs(DIR* directory, const dirent& entry, mode_t kind);

// Names with their FoldCase keys, sorted as the lists show them: letter case
// ignored, names equal but for case in byte order.
std::vector<std::string> SortedNames(std::vector<std::pair<std::u32string, std::string>> keyed);

}  // namespace platform
