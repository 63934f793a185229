// The notices as real message boxes: no owner, application-modal, one OK button,
// no icon, plain text only. While one waits, the mouse pointer is the normal one.
#pragma once

#include <string>

namespace platform {

void ShowQtMessageBox(const std::string& text, const std::string& caption);

// Makes every notice of the program a ShowQtMessageBox.
void InstallQtMessageBox();

}  // namespace platform
