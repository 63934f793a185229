// A disk whose writes fail only when they are flushed: an ext4 image of 64 MiB
// on a tmpfs of 4 MiB. Writing and closing a file there succeed; syncfs finds
// that the data never reached the disk.
#pragma once

#include <string>

#include "support/scratch_mount.h"
#include "support/tmpfs_mount.h"

namespace test {

class OverfullDisk {
 public:
  // Makes scratch/backing (the tmpfs) and scratch/disk (the mount point).
  explicit OverfullDisk(const std::string& scratch);

  bool mounted() const { return space_.mounted() && disk_.mounted(); }
  std::string error() const { return space_.mounted() ? disk_.error() : space_.error(); }
  const std::string& path() const { return path_; }  // the folder on the disk

 private:
  std::string path_;
  TmpfsMount space_;
  ScratchMount disk_;
};

}  // namespace test
