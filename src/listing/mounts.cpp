/*
 * Turns the kernel's mount table into entries, tells which of them are volumes, and finds a
 * volume's label. ReadMountPoints feeds the table's text to ParseMountInfo; IsVolume and
 * VolumeLabel then work on a single entry, using its unescaped path and source.
 */
#include "listing/mounts.h"

#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "listing/directory_entries.h"
#include "listing/path.h"

namespace listing {
namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Undoes the kernel's escapes of a mountinfo field: a backslash and three octal digits.
std::string Unescaped(std::string_view field) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. The loop's own increment steps over the
      // fourth character.
      bytes += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                 (field[i + 3] - '0'));
      i += 3;
    } else {
      bytes += field[i];
    }
  }
  return bytes;
}

// The fields are views into line, so its text must outlive them. Runs of spaces yield no empty
// fields.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    if (space != 0) fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return fields;
}

// A /dev/disk/by-label name: udev writes unsafe bytes as "\x" and two hex digits.
std::string DecodedLabel(std::string_view name) {
  std::string label;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.substr(i, 2) == "\\x" && i + 3 < name.size()) {
      const std::string hex(name.substr(i + 2, 2));
      char* end = nullptr;
      const long value = std::strtol(hex.c_str(), &end, 16);
      // Both characters must have been read as a number: "\x20" becomes a space, while "\xg1"
      // stays as written.
      if (end == hex.c_str() + 2) {
        label += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    label += name[i];
  }
  return label;
}

}  // namespace

std::vector<MountPoint> ParseMountInfo(std::string_view text) {
  std::vector<MountPoint> mounts;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::vector<std::string_view> fields = Fields(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // ID, parent ID, device, root, mount point, options, optional fields, "-",
    // type, source, super options.
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    // The type and source must follow the dash. A line with no dash, or with fewer than six
    // fields, also ends here, which makes fields[4] below valid.
    if (dash + 2 >= fields.size()) continue;
    // Unescaping comes after the split, so an escaped space in a path cannot break it into two
    // fields.
    mounts.push_back(
        {Unescaped(fields[4]), Unescaped(fields[dash + 1]), Unescaped(fields[dash + 2])});
  }
  return mounts;
}

std::vector<MountPoint> ReadMountPoints() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMountInfo(text);
}

// The checks on the entry's own text come first; statvfs, which has to ask the file system, runs
// only for what they leave. IsWithin compares whole components, so "/devices" is not taken as
// below "/dev".
bool IsVolume(const MountPoint& mount) {
  for (const std::string_view pseudo : {"/dev", "/proc", "/sys", "/var/run", "/var/lock"}) {
    if (IsWithin(mount.path, pseudo)) return false;
  }
  if (mount.type == "rootfs" || mount.type == "rpc_pipefs") return false;
  if (mount.type != "tmpfs" && !mount.source.starts_with('/')) return false;
  // Accepted before the size test, so a root that reports no blocks still counts.
  if (mount.path == "/") return true;
  struct statvfs status;
  return ::statvfs(mount.path.c_str(), &status) == 0 && status.f_blocks > 0;
}

// Looks for the by-label link that resolves to the same device. The source is resolved too, since
// it can itself be a link, as /dev/mapper names often are.
std::string VolumeLabel(const MountPoint& mount) {
  if (!mount.source.starts_with("/dev/")) return {};
  const std::string device = RealPath(mount.source).value_or("");
  const std::string folder = "/dev/disk/by-label";
  const DirectoryHandle labels = OpenDirectory(folder);
  // An empty device must stop here: a label link that fails to resolve also becomes "" below and
  // would compare equal to it.
  if (device.empty() || !labels) return {};
  while (const dirent* entry = ::readdir(labels.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (RealPath(folder + "/" + std::string(name)).value_or("") == device)
      return DecodedLabel(name);
  }
  return {};
}

}  // namespace listing
