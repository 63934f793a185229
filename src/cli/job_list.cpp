#include "cli/job_list.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "listing/directory_entries.h"
#include "listing/path.h"

namespace cli {
namespace {

class Walker {
 public:
  Walker(const std::string& source_folder, const std::string& destination_folder,
         std::string_view mask, bool with_sizes, const NameMap& destination_name,
         bool list_files = true)
      : mask_(mask),
        with_sizes_(with_sizes),
        destination_name_(destination_name),
        list_files_(list_files) {
    // The destination is kept out of the walk unless the source itself lies in it.
    if (destination_folder.empty()) return;  // none: only the folders are walked
    const auto destination = listing::RealPath(destination_folder);
    const auto source = listing::RealPath(source_folder);
    if (destination && source && !listing::IsWithin(*source, *destination))
      destination_ = destination;
  }

  void AddFiles(const std::string& source, const std::string& destination) {
    list_.folders.push_back(source);
    if (!list_files_) return;
    for (const std::string& name : listing::ListFiles(source, mask_)) {
      FileJob job{listing::JoinPath(source, name),
                  listing::JoinPath(destination, DestinationName(name)), destination, 0};
      struct stat status;
      if (with_sizes_ && ::stat(job.source.c_str(), &status) == 0)
        job.bytes = static_cast<std::uint64_t>(status.st_size);
      list_.jobs.push_back(std::move(job));
    }
  }

  // The folder's files, then each subfolder's, depth first.
  void Walk(const std::string& source, const std::string& destination) {
    struct stat status;
    // A folder that cannot be looked at (deeper than PATH_MAX, gone) fails as
    // one that cannot be read: never left out in silence.
    if (::stat(source.c_str(), &status) == 0 && !FirstVisit(status)) return;
    reached_.push_back(source);
    if (!listing::OpenDirectory(source)) {
      list_.unreadable.push_back(source);
      return;
    }
    AddFiles(source, destination);
    const auto subfolders = listing::ListSubdirectories(source);
    if (!subfolders) return;
    for (const std::string& name : *subfolders) {
      const std::string subfolder = listing::JoinPath(source, name);
      if (InDestination(subfolder)) continue;
      struct stat link;
      if (::lstat(subfolder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Walked once the folders reached by their own names have been: a
        // folder reached both ways is written under its own name.
        links_.emplace_back(subfolder, listing::JoinPath(destination, DestinationName(name)));
        continue;
      }
      Walk(subfolder, listing::JoinPath(destination, DestinationName(name)));
    }
  }

  // The whole tree: the folders by their own names, then those only links reach.
  void WalkAll(const std::string& source, const std::string& destination) {
    Walk(source, destination);
    for (std::size_t i = 0; i < links_.size(); ++i) {
      const auto [link, under] = links_[i];  // a copy: walking it may add links
      Walk(link, under);
    }
  }

  JobList Take() { return std::move(list_); }
  // Every folder Walk reached for the first time, listed or not, in its order.
  const std::vector<std::string>& Reached() const { return reached_; }

 private:
  std::string DestinationName(std::string_view name) const {
    return destination_name_ ? destination_name_(name) : std::string(name);
  }

  bool FirstVisit(const struct stat& folder) {
    return visited_.emplace(folder.st_dev, folder.st_ino).second;
  }

  bool InDestination(const std::string& folder) const {
    if (!destination_) return false;
    const auto real = listing::RealPath(folder);
    return real && listing::IsWithin(*real, *destination_);
  }

  const std::string_view mask_;
  const bool with_sizes_;
  const NameMap destination_name_;
  const bool list_files_;
  std::optional<std::string> destination_;  // resolved, when it exists
  std::set<std::pair<dev_t, ino_t>> visited_;
  std::vector<std::pair<std::string, std::string>>
      links_;  // subfolders that are links, and where they go
  std::vector<std::string> reached_;
  JobList list_;
};

// folder, which the walk reached from source_folder by joining names to it, as
// a path relative to source_folder.
std::string RelativePath(const std::string& source_folder, const std::string& folder) {
  if (folder == source_folder) return ".";
  return folder.substr(source_folder == "/" ? 1 : source_folder.size() + 1);
}

}  // namespace

JobList ListJobs(const std::string& source_folder, const std::string& destination_folder,
                 std::string_view mask, bool recursive, bool with_sizes,
                 const NameMap& destination_name) {
  Walker walker(source_folder, destination_folder, mask, with_sizes, destination_name);
  if (recursive) {
    walker.WalkAll(source_folder, destination_folder);
  } else {
    walker.AddFiles(source_folder, destination_folder);
  }
  return walker.Take();
}

FolderWalk ListFolders(const std::string& source_folder) {
  Walker walker(source_folder, "", "", false, {}, /*list_files=*/false);
  walker.WalkAll(source_folder, "");
  FolderWalk walk;
  for (const std::string& folder : walker.Reached())
    walk.folders.push_back(RelativePath(source_folder, folder));
  walk.unreadable = walker.Take().unreadable;
  return walk;
}

}  // namespace cli
