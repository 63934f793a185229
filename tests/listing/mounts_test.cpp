// Mount points as /proc/self/mountinfo lists them: fields, escapes, and which
// are volumes a user works with.

#include "listing/mounts.h"

#include <gtest/gtest.h>

namespace {

using listing::MountPoint;

TEST(Mounts, ParsesEntriesAndUndoesEscapes) {
  // The doubled backslashes leave octal escapes such as \040 for the parser to undo; \270 is 2*64
  // + 7*8 = 184, the byte B8. The second entry has optional fields (shared:1 master:2) before the
  // lone dash and the others have none, so the type and source must be found from the dash, not by
  // a fixed position.
  const std::string text =
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
      "36 27 0:40 / /media/my\\040stick rw shared:1 master:2 - fuseblk /dev/sdb1 rw\n"
      "37 27 0:41 / /mnt/\\270\\350\\264\\312 rw - tmpfs none rw,size=1024k\n"
      "38 27 0:42 / /mnt/tab\\011nl\\012back\\134slash rw - fuse /home/a\\040b rw\n"
      "39 27 0:43 / /mnt/odd\\9 rw - tmpfs none rw\n"
      "not an entry\n"
      "40 27 0:44 / /mnt/last rw - ext4 /dev/sdc1 rw";
  // The line that is no entry is dropped without ending the parse, \9 stays as written because 9
  // is no octal digit, and the last entry counts though no newline ends it.
  EXPECT_EQ(listing::ParseMountInfo(text),
            (std::vector<MountPoint>{{"/", "ext4", "/dev/vda"},
                                     {"/media/my stick", "fuseblk", "/dev/sdb1"},
                                     {"/mnt/\xB8\xE8\xB4\xCA", "tmpfs", "none"},
                                     {"/mnt/tab\tnl\nback\\slash", "fuse", "/home/a b"},
                                     {"/mnt/odd\\9", "tmpfs", "none"},
                                     {"/mnt/last", "ext4", "/dev/sdc1"}}));
}

// The type alone does not decide: tmpfs is a volume at /tmp but not under /sys, /dev or /var/run.
TEST(Mounts, VolumesAreTheFileSystemsOfFiles) {
  const struct {
    MountPoint mount;
    bool volume;
  } cases[] = {
      {{"/", "ext4", "/dev/vda"}, true},
      {{"/", "overlay", "overlay"}, false},
      {{"/tmp", "tmpfs", "tmpfs"}, true},
      {{"/proc", "proc", "proc"}, false},
      {{"/sys/fs/cgroup", "tmpfs", "tmpfs"}, false},
      {{"/dev/shm", "tmpfs", "tmpfs"}, false},
      {{"/var/run/user", "tmpfs", "tmpfs"}, false},
      {{"/", "rootfs", "/dev/root"}, false},
      {{"/nowhere/such", "ext4", "/dev/sdz1"}, false},  // no size to be had
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listing::IsVolume(c.mount), c.volume) << c.mount.path << " " << c.mount.type;
  }
}

TEST(Mounts, ThisProcessHasARoot) {
  // The mounts of the machine running the test vary, so only the root is looked for.
  const auto mounts = listing::ReadMountPoints();
  EXPECT_TRUE(
      std::any_of(mounts.begin(), mounts.end(), [](const MountPoint& m) { return m.path == "/"; }));
}

}  // namespace
