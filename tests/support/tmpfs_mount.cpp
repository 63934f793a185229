/*
 * Gives the process its own mount namespace and mounts a tmpfs in it. Detach serves both the
 * destructor and tests that want the mount gone early; it clears mounted_, so a second call does
 * nothing.
 */
#include "support/tmpfs_mount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "support/mount_namespace.h"

namespace test {

bool OwnMountNamespace() {
  // The static runs this once per process and keeps the answer. A new namespace may still share
  // mount events with the old one; making the whole tree private stops that.
  static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own;
}

TmpfsMount::TmpfsMount(const std::string& folder, const std::string& options)
    : folder_(folder), options_(options) {
  OwnMountNamespace();
  if (::mount("quillmere-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
      0) {
    mounted_ = true;
  } else {
    error_ = "cannot mount a tmpfs (" + options + ") on " + folder + ": " + std::strerror(errno);
  }
}

TmpfsMount::~TmpfsMount() { Detach(); }

void TmpfsMount::Detach() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  mounted_ = false;
}

bool TmpfsMount::MakeReadOnly() {
  // A remount sets the mount flags anew, so nosuid and nodev are named again to keep them.
  if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
              options_.c_str()) == 0) {
    return true;
  }
  error_ = "cannot remount " + folder_ + " read-only: " + std::strerror(errno);
  return false;
}

}  // namespace test
