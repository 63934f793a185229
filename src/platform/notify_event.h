// An event handler slot of a control, bound by the window that owns the control.
// Sender is the control that raised the event.
#pragma once

#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* Sender)>;

// Binds a window's handler method to an event: OnClick = Bind(this, &TForm1::XClick).
template <typename Window>
TNotifyEvent Bind(Window* window, void (Window::*handler)(QObject*)) {
  return [window, handler](QObject* sender) { (window->*handler)(sender); };
}
