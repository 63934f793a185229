// The lock (flock) that makes two conversions of one file take turns.
#pragma once

#include <cstdint>

#include "convert/observer.h"

namespace convert {

// Locks the open file fd for this process alone, waiting while another holds
// it for as long as observer lets (asked every few milliseconds, with total as
// the conversion's length). False when observer said stop. A file system
// without locks counts as locked.
bool WaitForLock(int fd, Observer& observer, std::uint64_t total);

}  // namespace convert
