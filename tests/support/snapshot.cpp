/*
 * Walks a folder depth-first and turns the entries it finds into lines of text under their
 * relative paths, so that comparing two trees is comparing two maps. Walk lists and recurses,
 * Describe picks what is compared for each kind of entry, and HashFile stands in for the content
 * of regular files. An entry that vanishes or cannot be read becomes a text in the map, and the
 * walk goes on.
 */
#include "support/snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace test {
namespace {

constexpr std::uint64_t kPrime = 0x100000001B3;

// Sixteen zero-padded digits and the terminating null fill text exactly: 1 gives 0000000000000001.
std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Describe(const std::string& path, const struct stat& status) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  if (S_ISREG(status.st_mode)) {
    // The nanoseconds are not padded: 5 ns after second 7 reads 7.5, which serves for comparing
    // but is no decimal fraction.
    return std::string("file ") + mode + " size " + std::to_string(status.st_size) + " mtime " +
           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) +
           " hash " + HashFile(path);
  }
  // No times here, so a file made and removed again inside a folder leaves the folder's
  // description equal.
  if (S_ISDIR(status.st_mode)) return std::string("folder ") + mode;
  if (S_ISLNK(status.st_mode)) {
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink adds no terminating null, so its result bounds the string; a failure gives an empty
    // target.
    return "link -> " + std::string(target.data(), length < 0 ? 0 : length);
  }
  if (S_ISFIFO(status.st_mode)) return std::string("fifo ") + mode;
  if (S_ISSOCK(status.st_mode)) return std::string("socket ") + mode;
  return std::string("other ") + mode;
}

void Walk(const std::string& folder, const std::string& prefix, Snapshot& snapshot) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    ADD_FAILURE() << "cannot list " << folder << ": " << std::strerror(errno);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat status;
    // lstat describes a link itself, so a link to a folder is not taken for a folder below and
    // cannot lead the recursion into a cycle.
    if (::lstat(path.c_str(), &status) != 0) {
      snapshot[prefix + name] = "vanished";
      continue;
    }
    snapshot[prefix + name] = Describe(path, status);
    if (S_ISDIR(status.st_mode)) Walk(path, prefix + name + "/", snapshot);
  }
  ::closedir(dir);
}

}  // namespace

Snapshot TakeSnapshot(const std::string& folder) {
  Snapshot snapshot;
  Walk(folder, "", snapshot);
  return snapshot;
}

std::string HashFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer if path is a fifo.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "unreadable";
  // FNV-1a over 64-bit words in four interleaved lanes, then the lanes and the
  // length folded together.
  std::uint64_t lanes[4] = {0xCBF29CE484222325, 1, 2, 3};
  std::uint64_t length = 0;
  // One block for every file hashed: a snapshot hashes thousands of files.
  static thread_local std::vector<std::uint64_t> block(1 << 17);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size() * sizeof block[0]);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const auto bytes = static_cast<std::size_t>(got);
    // Rounds up to whole groups of four words: 33 bytes give (33 + 31) / 32 * 4 = 8 words, and the
    // 31 bytes after the data are zeroed. The block's size is a multiple of four words, so the
    // padding stays inside it.
    const std::size_t words = (bytes + 31) / 32 * 4;
    std::memset(reinterpret_cast<char*>(block.data()) + bytes, 0, words * 8 - bytes);
    for (std::size_t i = 0; i < words; i += 4) {
      for (int lane = 0; lane < 4; ++lane) lanes[lane] = (lanes[lane] ^ block[i + lane]) * kPrime;
    }
    length += bytes;
  }
  ::close(fd);
  // Starting from the length tells apart files that differ only in trailing zero bytes, which the
  // padding would hide.
  std::uint64_t hash = length;
  for (const std::uint64_t lane : lanes) hash = (hash ^ lane) * kPrime;
  return Hex(hash);
}

}  // namespace test
