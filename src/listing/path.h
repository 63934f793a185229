// File system paths as the folder panels hold them: native byte strings,
// absolute and clean ("/a/b", never "/a/b/" except the root "/").
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listing {

// Makes path absolute (relative to the process's current directory) and clean:
// no empty, "." or ".." components, no trailing "/" except at the root. Purely
// textual: links are not resolved.
std::string CleanPath(std::string_view path);

// path as the kernel reads it, made absolute and clean but for "..": the part up
// to the last ".." resolved (links and all) and the rest cleaned as CleanPath
// cleans it, so that "link/../a" is the "a" beside the link's target, as open
// and cp take it, not the "a" beside the link. When that part cannot be resolved
// (it does not exist), path is only made absolute, and opening it fails as the
// kernel makes it fail.
std::string KernelPath(std::string_view path);

// directory + "/" + name, with a single "/" at the root.
std::string JoinPath(std::string_view directory, std::string_view name);

// The last component of a clean path ("/" for the root).
std::string BaseName(std::string_view path);

// The folder that holds a clean path: "/" for the root and for what is in it
// ("." for a name with no "/" at all).
std::string ParentPath(std::string_view path);

// path is folder or lies below it, both clean paths (every path lies below "/").
bool IsWithin(std::string_view path, std::string_view folder);

// path with every link resolved (realpath); nothing when it leads nowhere.
std::optional<std::string> RealPath(const std::string& path);

// Where path leads when its last component is a symbolic link, followed link
// after link (relative ones from the folder that holds them): path itself when
// it is no link, also when nothing (or nothing that can be looked at) is
// there. Nothing for a loop of links or a link that cannot be read. found, when
// given, gets what lstat says of the path returned (st_mode 0 when nothing is
// there).
std::optional<std::string> ResolveLinks(const std::string& path, struct stat* found = nullptr);

// The names of path between its "/", without empty ones and "." (".." kept).
std::vector<std::string_view> NamesOf(std::string_view path);

}  // namespace listing
