// A push button as on the platform the window comes from: Enter (Return or the
// keypad's Enter) on the focused button presses it, as Space does.
#pragma once

#include <QPushButton>

class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
