// The application object: runs the message loop and shows any exception that a
// handler lets escape, in a message box, instead of ending the program.
#pragma once

#include <QApplication>
#include <exception>

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the exception's message (an empty one for a non-standard exception).
  static void ShowException(std::exception_ptr exception);
};
