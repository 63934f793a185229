// Starting without a graphical display: one clear line instead of Qt's messages.
#pragma once

namespace app {

// False, after saying so on standard error, when there is no display to show the
// window on. From here until StopWatchingDisplay, a failure of Qt to reach the
// display ends the program with the same one line.
bool DisplayAvailable();
void StopWatchingDisplay();

}  // namespace app
