/*
 * Checks the rights first, then either mirrors a folder directly or makes an image file, attaches
 * it to a loop device and mounts that. A step that fails writes error_ and leaves mounted_ false,
 * and the later steps are skipped. The destructor unmounts in its body, before loop_ is destroyed,
 * so the device's descriptor is closed after the unmount.
 */
#include "support/scratch_mount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "support/loop_device.h"
#include "support/mount_namespace.h"
#include "support/run_tool.h"

namespace test {

ScratchMount::ScratchMount(FileSystem kind, const std::string& from, const std::string& folder,
                           std::uint64_t image_bytes)
    : folder_(folder) {
  if (::geteuid() != 0) {
    error_ = "mounting needs root";
    return;
  }
  if (kind != FileSystem::kExt4Image && ::access("/dev/fuse", R_OK | W_OK) != 0) {
    error_ = "no /dev/fuse to mount a FUSE file system with";
    return;
  }
  // Comes before any tool runs, because child processes inherit the namespace and their mounts
  // then land in it too.
  OwnMountNamespace();
  if (kind == FileSystem::kBindfsMirror) {
    mounted_ = Run({"bindfs", from, folder});
    return;
  }
  if (!MakeImage(kind, from, image_bytes)) return;
  loop_ = std::make_unique<LoopDevice>(from);
  if (!loop_->attached()) {
    error_ = loop_->error();
    return;
  }
  if (kind == FileSystem::kExfatImage) {
    mounted_ = Run({"mount.exfat-fuse", loop_->path(), folder});
  } else if (::mount(loop_->path().c_str(), folder.c_str(), "ext4", MS_NOSUID | MS_NODEV,
                     nullptr) == 0) {
    mounted_ = true;
  } else {
    error_ = "cannot mount ext4 from " + loop_->path() + ": " + std::strerror(errno);
  }
}

ScratchMount::~ScratchMount() {
  // A FUSE driver ends once its file system is unmounted; a lazy unmount is the
  // fallback when something still uses it.
  if (mounted_ && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool ScratchMount::MakeImage(FileSystem kind, const std::string& image, std::uint64_t bytes) {
  const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // ftruncate only sets the length, so the image takes up hardly any space until something is
  // written to it.
  const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  if (fd >= 0) ::close(fd);
  if (!sized) {
    error_ = "cannot make the image " + image + ": " + std::strerror(errno);
    return false;
  }
  if (kind == FileSystem::kExfatImage) return Run({"mkfs.exfat", image});
  // -F accepts a target that is no block device. The lazy options skip zeroing the inode tables
  // and the journal, which would fill much of the sparse image.
  return Run({"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=1,lazy_journal_init=1", image});
}

// A tool ended by a signal has exit_code -1, so it counts as failed here.
bool ScratchMount::Run(const std::vector<std::string>& argv) {
  const ToolResult result = RunTool(argv);
  if (!result.ran) {
    error_ = argv[0] + " is not installed (scripts/packages.txt)";
  } else if (result.exit_code != 0) {
    error_ = argv[0] + " failed: " + result.output;
  }
  return result.ran && result.exit_code == 0;
}

}  // namespace test
