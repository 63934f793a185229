// SIGINT and SIGTERM ask the command to stop: the files being written are
// removed, what was done is summed up, and the exit status tells which signal.
// SIGHUP (its terminal closed), SIGQUIT, SIGUSR1, SIGUSR2 and SIGXCPU (its CPU
// time limit reached) do the same, so that no partial file is left then either.
// A second stop signal ends the program at once: the files it was writing are
// unnamed, or named temporary files that the next run in their folder removes.
#pragma once

#include <cstdint>

#include "convert/observer.h"

namespace cli {

// Installs the handlers (without SA_RESTART, so a blocked read returns) and
// ignores SIGXFSZ, so that writing past a file size limit fails as a write, and
// SIGPIPE, so that a closed standard error or output fails as a write instead
// of ending the conversion.
void InstallSignalHandlers();

// The signal that asked to stop, 0 while none has.
int StopSignal();
inline bool StopRequested() { return StopSignal() != 0; }

// The exit status of a run stopped by signal: 128 + its number.
inline int StopStatus() { return 128 + StopSignal(); }

// Stops a conversion once a stop signal has come.
class StopSignalObserver final : public convert::Observer {
 public:
  bool Continue(std::uint64_t, std::uint64_t) override { return !StopRequested(); }
};

}  // namespace cli
