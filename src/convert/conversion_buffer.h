// Memory for one conversion, owned by the call that makes it.
#pragma once

#include <cstddef>

namespace convert {

// Memory owned by one call, left uninitialised: every byte is written before it
// is read. Buffers of 2 MiB or more are mapped straight from the kernel with
// transparent huge pages asked for: each fresh 4 KiB page costs a page fault when
// first touched, a huge page one fault for 2 MiB. The mapping's length is rounded
// up to whole huge pages, which lets the kernel place it on a huge-page boundary.
// The whole buffer is used at once, so its pages are faulted in when it is made.
class Buffer {
 public:
  explicit Buffer(std::size_t bytes);
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer();
  explicit operator bool() const { return data_ != nullptr; }
  template <typename T>
  T* as() const {
    return static_cast<T*>(data_);
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{1} << 21;
  void* data_ = nullptr;
  std::size_t mapped_ = 0;  // the mapping's length, 0 when allocated with malloc
};

}  // namespace convert
