// The main window's own events: its place (as designed where the screen has room
// for all of it, frame included; moved by the least distance onto the screen
// where it has not) and its closing.

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "platform/window_placement.h"
#include "ui/tform1.h"

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) KeepOnScreen();  // with the largest likely frame
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window manager has put its frame around the window: once, with the real
  // frame. Later moves are the user's own.
  if (!placed_ && isVisible() && frameGeometry() != geometry()) {
    placed_ = true;
    KeepOnScreen();
  }
}

void TForm1::KeepOnScreen() {
  QRect frame = frameGeometry();
  if (frame == geometry()) frame = geometry().marginsAdded(platform::kLargestLikelyFrame);
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = this->screen();
  const QPoint to = platform::PlaceOnScreen(frame, screen->availableGeometry());
  if (to != frame.topLeft()) move(pos() + (to - frame.topLeft()));
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
  } else {
    QWidget::closeEvent(event);
  }
}
