/*
 * Records the first stop signal in one lock-free atomic, which the rest of the command polls
 * through StopSignal().
 */
#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace cli {
namespace {

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int number) {
  // A failed exchange loads the stored number into none, so SIGINT followed by SIGTERM exits with
  // 130, the first signal's status.
  int none = 0;
  // The first signal counts; the second ends the program at once.
  if (!stop_signal.compare_exchange_strong(none, number)) _exit(128 + none);
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGXCPU}) {
    sigaction(number, &action, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return stop_signal.load(); }

}  // namespace cli
