#include "cli/interrupt.h"

#include <signal.h>

#include <atomic>

namespace cli {
namespace {

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int number) {
  int none = 0;
  stop_signal.compare_exchange_strong(none, number);  // the first signal counts
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

int StopSignal() { return stop_signal.load(); }

}  // namespace cli
