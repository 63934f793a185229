// An open file descriptor, closed when it goes, and whole reads and writes on it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <utility>

namespace convert {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and tells whether closing succeeded.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Reads exactly length bytes; false on an error or an early end of file.
bool ReadFully(int fd, char* buffer, std::size_t length);
// Writes all length bytes; false on an error.
bool WriteFully(int fd, const char* buffer, std::size_t length);

}  // namespace convert
