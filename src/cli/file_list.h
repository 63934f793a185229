// --files-from: the files to convert named in a list, one a line or
// NUL-separated, relative to SOURCE and mirrored under DEST, as rsync takes
// such a list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/job_list.h"

namespace cli {

// The entries of the list in the file at path ("-": standard input), split at
// line feeds or, with nul, at NUL bytes; empty entries are left out. Empty
// when it cannot be read, with errno set.
std::optional<std::vector<std::string>> ReadFileList(const std::string& path, bool nul);

// The jobs of the listed entries: a file is converted whatever the mask; a
// folder as a folder run converts it (its files by the mask, with recursive its
// subfolders). An entry that leads outside source_folder (an absolute path,
// "..", a link), or that is not there, is named on console and counted in
// refused.
JobList ListedJobs(const std::string& source_folder, const std::string& destination_folder,
                   const std::vector<std::string>& entries, std::string_view mask, bool recursive,
                   bool with_sizes, const NameMap& destination_name, Console& console,
                   int& refused);

}  // namespace cli
