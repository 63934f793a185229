/*
 * Builds a name around 64 bits from the system's random source, or from a mix of process values
 * when that fails.
 */
#include "convert/random_name.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace convert {

std::string RandomName(std::string_view prefix, std::string_view suffix) {
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) {
    static std::atomic<std::uint64_t> counter{0};
    random = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter ^
             reinterpret_cast<std::uintptr_t>(&random) ^
             static_cast<std::uint64_t>(::time(nullptr));
  }
  // Sixteen digits and the terminating null; zeros pad small values, so 0x2a ends in 2a after
  // fourteen zeros.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
  std::string name(prefix);
  name += hex;
  name += suffix;
  return name;
}

}  // namespace convert
