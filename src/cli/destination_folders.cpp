#include "cli/destination_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/is_folder.h"
#include "listing/path.h"

namespace cli {
bool DestinationFolders::Make(const std::string& folder) {
  const std::lock_guard lock(mutex_);
  if (ready_.contains(folder)) return true;
  if (!MakeTree(folder)) return false;
  ready_.insert(folder);
  return true;
}

bool DestinationFolders::MakeTree(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) {
    made_.push_back(folder);
    return true;
  }
  if (errno == EEXIST) return IsFolder(folder);
  if (errno != ENOENT) return false;
  const std::string parent = listing::ParentPath(folder);
  if (parent == folder || !MakeTree(parent)) return false;
  if (::mkdir(folder.c_str(), 0777) == 0) {
    made_.push_back(folder);
    return true;
  }
  return errno == EEXIST && IsFolder(folder);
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
