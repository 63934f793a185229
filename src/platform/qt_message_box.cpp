#include "platform/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "convert/message_box.h"

namespace platform {

void ShowQtMessageBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // a file name is never read as markup
  box.setWindowModality(Qt::ApplicationModal);
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy) QApplication::restoreOverrideCursor();
}

void InstallQtMessageBox() { convert::SetMessageBoxHandler(ShowQtMessageBox); }

}  // namespace platform
