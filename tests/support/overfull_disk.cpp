/*
 * Builds the disk in member order: the tmpfs must be mounted on the backing folder before the ext4
 * image is made inside it.
 */
#include "support/overfull_disk.h"

#include <sys/stat.h>

namespace test {
namespace {

std::string MadeFolder(const std::string& path) {
  ::mkdir(path.c_str(), 0755);
  return path;
}

}  // namespace

OverfullDisk::OverfullDisk(const std::string& scratch)
    : path_(MadeFolder(scratch + "/disk")),
      space_(MadeFolder(scratch + "/backing"), "size=4m"),
      disk_(FileSystem::kExt4Image, scratch + "/backing/disk.img", path_, 64 << 20) {}

}  // namespace test
