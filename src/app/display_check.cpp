/*
 * Checks the environment before Qt connects, then listens to Qt's messages while it does. A true
 * result from DisplayAvailable leaves FailOnDisplayErrors installed; StopWatchingDisplay puts back
 * the handler kept in previous_handler, so it is to follow once the application object exists.
 */
#include "app/display_check.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {
namespace {

constexpr const char* kNoDisplay =
    "quillmere: no graphical display to show the window on (DISPLAY and WAYLAND_DISPLAY "
    "are not set, or the display cannot be reached)\n";

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

QtMessageHandler previous_handler = nullptr;

// While the application connects to the display: a fatal message can only mean
// the display could not be used; the platform plugin's own chatter is left out.
void FailOnDisplayErrors(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplay, stderr);
    // Ends at once, without running destructors or atexit handlers while Qt is half started.
    std::_Exit(1);
  }
  if (context.category && std::string_view(context.category).starts_with("qt.qpa")) return;
  if (previous_handler) {
    previous_handler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

}  // namespace

bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Without a platform named, Qt is taken to need a display; "offscreen" skips the check of the
  // variables.
  const bool needs_display = platform == nullptr || *platform == '\0' ||
                             std::string_view(platform).starts_with("xcb") ||
                             std::string_view(platform).starts_with("wayland");
  if (needs_display && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fputs(kNoDisplay, stderr);
    return false;
  }
  previous_handler = qInstallMessageHandler(FailOnDisplayErrors);
  return true;
}

void StopWatchingDisplay() { qInstallMessageHandler(previous_handler); }

}  // namespace app
