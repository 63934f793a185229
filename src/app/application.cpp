/*
 * Delivers events inside a try block, so that an exception from a handler ends in a notice and the
 * event counts as not handled.
 */
#include "app/application.h"

#include "convert/message_box.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowException(std::current_exception());
    return false;
  }
}

void TApplication::ShowException(std::exception_ptr exception) {
  std::string message;
  try {
    // An exception_ptr gives access to its exception only by rethrowing it.
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  convert::MessageBox(message, QApplication::applicationName().toStdString());
}
