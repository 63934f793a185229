// A small tmpfs mounted on a folder for as long as the object lives, for tests of
// a file system that fills up or turns read-only. It needs the right to mount
// (root); tests skip visibly where it is missing.
#pragma once

#include <string>

namespace test {

class TmpfsMount {
 public:
  // Mounts a tmpfs with the given options ("size=64k", "nr_inodes=1") on folder,
  // which must exist. The first mount moves this process into a mount namespace
  // of its own, so the mount is seen nowhere else and ends with the process at
  // the latest.
  TmpfsMount(const std::string& folder, const std::string& options);
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  ~TmpfsMount();  // unmounts

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }  // why it is not mounted

  // Remounts read-only; false (and error() set) on failure.
  bool MakeReadOnly();
  // Unmounts now, lazily, as "umount -l" does: the folder shows what is under it.
  void Detach();

 private:
  std::string folder_;
  std::string options_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace test
