// The folders a run writes into, made as "mkdir -p" makes them when the first
// file goes there; at the end, those it made that received nothing go again.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace cli {

class DestinationFolders {
 public:
  // Makes folder and its missing parents: 0 when folder is a folder now, or
  // the error number (ENOTDIR when a file is in the way). Safe from several threads.
  int Make(const std::string& folder);
  // Removes the folders Make made that are still empty, the deepest first.
  void RemoveEmpty();

 private:
  int MakeTree(const std::string& folder);  // with mutex_ held

  std::mutex mutex_;
  std::unordered_set<std::string> ready_;
  std::vector<std::string> made_;  // in the order they were made
};

}  // namespace cli
