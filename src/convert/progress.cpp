/*
 * Holds one process-wide progress handler, whose answer tells a conversion whether to go on.
 */
#include "convert/progress.h"

#include <utility>

namespace convert {
namespace {

ProgressHandler& CurrentHandler() {
  static ProgressHandler handler;
  return handler;
}

}  // namespace

bool ReportProgress(std::uint64_t bytes_done, std::uint64_t bytes_total) {
  const ProgressHandler& handler = CurrentHandler();
  // Tested first because calling an empty std::function throws; no handler means go on.
  return !handler || handler(bytes_done, bytes_total);
}

ProgressHandler SetProgressHandler(ProgressHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}

}  // namespace convert
