/*
 * Sends beeps through one process-wide handler, created on first use.
 */
#include "platform/beep.h"

#include <QApplication>
#include <utility>

namespace platform {
namespace {

void SystemBeep() { QApplication::beep(); }

BeepHandler& CurrentHandler() {
  static BeepHandler handler = SystemBeep;
  return handler;
}

}  // namespace

void Beep() { CurrentHandler()(); }

BeepHandler SetBeepHandler(BeepHandler handler) {
  // Storing SystemBeep for an empty handler lets Beep call the stored one without a test.
  if (!handler) handler = SystemBeep;
  return std::exchange(CurrentHandler(), std::move(handler));
}

}  // namespace platform
