// The notices as real message boxes: no owner widget, application-modal, one
// button 确定 without an icon, plain text only. A box stays above the main window
// it is shown over (transient for it, never its child, so that window is neither
// disabled nor moved with it), has no minimise or maximise button, opens centred
// over that window and is wide enough for its whole caption. While one waits,
// the mouse pointer is the normal one.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace platform {

// Shows a notice over window (none: centred on the screen) and returns when it
// has been dismissed.
void ShowQtMessageBox(const std::string& text, const std::string& caption,
                      QWidget* window = nullptr);

// Makes every notice of the program a ShowQtMessageBox over main_window, for as
// long as main_window lives (after that, over no window).
void InstallQtMessageBox(QWidget* main_window = nullptr);

// The least width of a box with this caption: the caption in a title font larger
// and bolder than the application's (the window manager draws titles in a font of
// its own), the title bar's icon and close button and its margins.
int CaptionWidth(const QString& caption);

}  // namespace platform
