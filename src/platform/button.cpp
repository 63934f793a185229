/*
 * Presses the button on Enter without modifiers and leaves other keys to QPushButton.
 */
#include "platform/button.h"

#include <QKeyEvent>

TButton::TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, which must not count as a modifier here.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Held down, the key presses the button once.
    if (!event->isAutoRepeat()) click();
    // Repeats are accepted too, so they do not pass to the parent.
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}
