// An image file seen as a block device (/dev/loopN) for as long as the object
// lives. It needs root; tests skip visibly where it is missing.
#pragma once

#include <string>

namespace test {

class LoopDevice {
 public:
  // Attaches image (an existing file). The device goes away by itself once the
  // object and every user of the device (a mount, a FUSE driver) have let it go.
  explicit LoopDevice(const std::string& image);
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  ~LoopDevice();

  bool attached() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }    // "/dev/loopN"
  const std::string& error() const { return error_; }  // why it is not attached

 private:
  int fd_ = -1;
  std::string path_;
  std::string error_;
};

}  // namespace test
