/*
 * Attaches an image file to a free loop device and holds the device's descriptor, which keeps the
 * attachment alive. The constructor asks the control device for a free number, opens that device
 * and configures it. Success shows in fd_, and failure leaves the reason in error_.
 */
#include "support/loop_device.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace test {

LoopDevice::LoopDevice(const std::string& image) {
  const int image_fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (image_fd < 0 || control < 0) {
    error_ = std::string("no loop device: ") + std::strerror(errno);
  }
  // Another process may take the free device first: then the next one is tried.
  for (int attempt = 0; attempt < 16 && image_fd >= 0 && control >= 0; ++attempt) {
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      error_ = std::string("no free loop device: ") + std::strerror(errno);
      break;
    }
    path_ = "/dev/loop" + std::to_string(number);
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      error_ = "cannot open " + path_ + ": " + std::strerror(errno);
      break;
    }
    loop_config config{};
    config.fd = static_cast<__u32>(image_fd);
    // With autoclear the kernel detaches the image at the last close, so the destructor only has
    // to close fd_.
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
      fd_ = fd;
      error_.clear();
      break;
    }
    // Saved at once, because building the message and closing fd may change errno.
    const int error = errno;
    error_ = "cannot attach " + image + " to " + path_ + ": " + std::strerror(error);
    ::close(fd);
    // EBUSY means the number was taken after LOOP_CTL_GET_FREE gave it out; other errors end the
    // search.
    if (error != EBUSY) break;
  }
  if (control >= 0) ::close(control);
  if (image_fd >= 0) ::close(image_fd);
}

LoopDevice::~LoopDevice() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace test
