// Reading a folder as the panels list it: the files a mask selects and the
// subfolders, hidden (dot) entries left out, in the listed order.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

using DirectoryHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

// The directory opened for reading; empty when it cannot be listed.
DirectoryHandle OpenDirectory(const std::string& path);

// True when the entry is of the kind given as a file type (S_IFREG, S_IFDIR),
// following a link to what it points at.
bool EntryIs(DIR* directory, const dirent& entry, mode_t kind);

// The names of the regular files (and links to them) in directory that mask
// selects, each once for every pattern that matches it, in the listed order.
// Nothing when the directory cannot be listed.
std::vector<std::string> ListFiles(const std::string& directory, std::string_view mask);

// The visible subdirectories of directory (and links to directories), in the
// listed order; nothing when the directory cannot be listed.
std::optional<std::vector<std::string>> ListSubdirectories(const std::string& directory);

}  // namespace listing
