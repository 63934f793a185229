// A file system of another kind mounted on a folder for as long as the object
// lives: an exFAT image through Debian's FUSE driver (exfat-fuse), as on a USB
// stick; an ext4 image; a mirror of another folder (bindfs). The kernel here has
// no exFAT or FAT of its own.
//
// Mounting needs root, /dev/fuse for the FUSE kinds and the packages of
// scripts/packages.txt; where one is missing, mounted() is false and error()
// says why, for the test to skip with. Mounts are made in the process's own
// mount namespace (mount_namespace.h) and always unmounted at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

class LoopDevice;

enum class FileSystem {
  kExfatImage,    // from: the image file to make (its size: image_bytes)
  kExt4Image,     // from: the image file to make, sparse (its size: image_bytes)
  kBindfsMirror,  // from: the folder shown on folder
};

class ScratchMount {
 public:
  ScratchMount(FileSystem kind, const std::string& from, const std::string& folder,
               std::uint64_t image_bytes = std::uint64_t{16} << 20);
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount();  // unmounts

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  bool MakeImage(FileSystem kind, const std::string& image, std::uint64_t bytes);
  bool Run(const std::vector<std::string>& argv);

  std::string folder_;
  std::unique_ptr<LoopDevice> loop_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace test
