#include "convert/conversion_buffer.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace convert {

Buffer::Buffer(std::size_t bytes) {
  if (bytes < kHugePage) {
    data_ = std::malloc(bytes == 0 ? 1 : bytes);
    return;
  }
  if (bytes > SIZE_MAX - kHugePage) return;
  mapped_ = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* map = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return;
  (void)::madvise(map, mapped_, MADV_HUGEPAGE);
  // Faults the pages in now, in one go: faulting them while a read copies into
  // them is at times several times slower. Kernels before 5.14 do not know
  // the advice and fault them as they are touched.
#ifdef MADV_POPULATE_WRITE
  if (::madvise(map, mapped_, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
    ::munmap(map, mapped_);
    return;
  }
#endif
  data_ = map;
}

Buffer::~Buffer() {
  if (data_ == nullptr) return;
  if (mapped_ != 0) {
    ::munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
}

}  // namespace convert
