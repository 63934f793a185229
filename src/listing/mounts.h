// The file systems mounted for this process, as /proc/self/mountinfo lists them,
// with their paths as bytes: a mount point's path may hold any bytes, not only
// UTF-8 (Qt's list of volumes leaves such a one out).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace listing {

struct MountPoint {
  std::string path;    // where it is mounted
  std::string type;    // "ext4", "tmpfs", "fuseblk", "fuse"
  std::string source;  // "/dev/sda1", "none"
  bool operator==(const MountPoint&) const = default;
};

// The entries of a mountinfo text, in its order, with its octal escapes undone
// ("\040" is a space, "\011" a tab, "\012" a line feed, "\134" a backslash).
// Lines that are not entries are left out.
std::vector<MountPoint> ParseMountInfo(std::string_view text);

// The mount points of /proc/self/mountinfo; nothing when it cannot be read.
std::vector<MountPoint> ReadMountPoints();

// True for a mount point that holds files a user works with, as Qt's list of
// volumes has them: a tmpfs, or a file system mounted from a path (a device,
// a FUSE driver's source), not one below /dev, /proc, /sys, /var/run or
// /var/lock, and not of size 0 (except the root).
bool IsVolume(const MountPoint& mount);

// The label of a volume mounted from a device, from /dev/disk/by-label; empty
// when it has none.
std::string VolumeLabel(const MountPoint& mount);

}  // namespace listing
