#include "convert/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <ctime>

namespace convert {

bool WaitForLock(int fd, Observer& observer, std::uint64_t total) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    // A file system without locks is written without.
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (!observer.Continue(0, total)) return false;
    const struct timespec pause { 0, 10'000'000 };  // 10 ms
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace convert
