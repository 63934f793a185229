// The files a folder run converts, in the order it converts them with -j 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct FileJob {
  std::string source;
  std::string destination;
  std::string destination_folder;  // the folder destination is written into
  std::uint64_t bytes = 0;         // the source's length when listed, if asked for
};

struct JobList {
  std::vector<FileJob> jobs;
  std::vector<std::string> unreadable;  // folders of the walk that could not be listed
  std::vector<std::string> folders;     // the folders listed, in the order of the walk
};

// The files of source_folder that mask selects, as the source panel lists them,
// each going to destination_folder under the same name. With recursive, each
// visible subfolder follows its folder's files, in the listed order, mirrored
// into destination_folder: links to folders are followed once every folder
// reached by its own name has been walked, so that a folder reached both ways is
// mirrored under its own name; a folder reached a second time is left (a link
// loop is walked once), and the destination folder and everything in it are
// never walked. with_sizes: each source's length is
// looked up (a system call a file: only for the progress line).
// destination_name, when given, gives each file's and subfolder's name in the
// destination (--convert-names); otherwise they keep their own.
using NameMap = std::function<std::string(std::string_view name)>;
JobList ListJobs(const std::string& source_folder, const std::string& destination_folder,
                 std::string_view mask, bool recursive, bool with_sizes,
                 const NameMap& destination_name = {});

struct FolderWalk {
  std::vector<std::string> folders;     // relative to the source folder, in the order of the walk
  std::vector<std::string> unreadable;  // those of them that could not be listed, as source paths
};

// The folders a recursive run of source_folder walks (ListJobs's walk, with no
// destination to keep out), each once, as paths relative to source_folder: "."
// for source_folder itself, "a/b" below it, a folder that only a link reaches
// under the link's path, as the run mirrors it. A folder that could not be
// listed keeps its place among them (the run fails it there) and is also in
// unreadable.
FolderWalk ListFolders(const std::string& source_folder);

}  // namespace cli
