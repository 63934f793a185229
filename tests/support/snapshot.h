// A record of everything under a folder, to check that a run left it exactly as
// it was ("nothing lost").
#pragma once

#include <map>
#include <string>

namespace test {

// Maps the path of every entry under folder (relative to it, subfolders
// included, links not followed) to a description of the entry: its kind and
// permission bits, and for a regular file its size, modification time and a hash
// of its content; for a link, its target. The folder itself is not included.
// Two snapshots are equal when nothing under the folder was added, removed,
// renamed, rewritten or changed in mode.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& folder);

// A 64-bit hash of a file's content, read in large blocks (fit for large files).
std::string HashFile(const std::string& path);

}  // namespace test
