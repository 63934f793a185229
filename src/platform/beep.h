// The system's beep, through a replaceable handler: by default QApplication::beep;
// tests install one that counts.
#pragma once

#include <functional>

namespace platform {

using BeepHandler = std::function<void()>;

void Beep();

// Installs handler (an empty one restores the default) and returns the one it replaces.
BeepHandler SetBeepHandler(BeepHandler handler);

}  // namespace platform
