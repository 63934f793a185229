/*
 * Turns a failed flush's errno into an exit status: EPIPE gives 141.
 */
#include "cli/exit_status.h"

#include <cerrno>
#include <cstdio>

namespace cli {

int FlushStandardOutput() {
  if (std::fflush(stdout) == 0) return kSucceeded;
  return errno == EPIPE ? kOutputClosed : kFileFailed;
}

}  // namespace cli
