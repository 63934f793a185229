#include "cli/destination_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/is_folder.h"
#include "listing/path.h"

namespace cli {
int DestinationFolders::Make(const std::string& folder) {
  const std::lock_guard lock(mutex_);
  if (ready_.contains(folder)) return 0;
  if (const int error = MakeTree(folder)) return error;
  ready_.insert(folder);
  return 0;
}

int DestinationFolders::MakeTree(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) {
    made_.push_back(folder);
    return 0;
  }
  if (errno == EEXIST) return IsFolder(folder) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  const std::string parent = listing::ParentPath(folder);
  if (parent == folder) return ENOENT;
  if (const int error = MakeTree(parent)) return error;
  if (::mkdir(folder.c_str(), 0777) == 0) {
    made_.push_back(folder);
    return 0;
  }
  if (errno == EEXIST) return IsFolder(folder) ? 0 : ENOTDIR;
  return errno;
}

void DestinationFolders::RemoveEmpty() {
  const std::lock_guard lock(mutex_);
  // A folder is made after its parent: removing in reverse order empties the
  // parent of its children first. rmdir leaves a folder that holds anything.
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
    (void)::rmdir(folder->c_str());
  made_.clear();
  ready_.clear();
}

}  // namespace cli
