// The real notice: what kind of box it is, and the pointer while it waits.

#include "platform/qt_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <optional>

namespace {

// What the box was while it waited, read from inside the loop it runs.
struct SeenBox {
  QWidget* parent = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  QMessageBox::Icon icon = QMessageBox::Information;
  QMessageBox::StandardButtons buttons;
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  std::optional<Qt::CursorShape> cursor;
};

TEST(QtMessageBox, PlainOwnerlessModalBoxWithOneOkButton) {
  QApplication::setOverrideCursor(Qt::BusyCursor);  // as during a run
  std::optional<SeenBox> seen;
  // No assertion in here: a failure must not leave the box open.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      if (modal != nullptr) modal->close();
      return;
    }
    const QCursor* cursor = QApplication::overrideCursor();
    seen = SeenBox{box->parentWidget(), box->windowModality(),
                   box->icon(),         box->standardButtons(),
                   box->windowTitle(),  box->text(),
                   box->textFormat(),   cursor ? std::optional(cursor->shape()) : std::nullopt};
    box->button(QMessageBox::Ok)->click();
  });
  platform::ShowQtMessageBox("/tmp/<b>x</b>.txt\n是unicode文件", "提示");
  ASSERT_TRUE(seen.has_value()) << "no message box was shown";
  EXPECT_EQ(seen->parent, nullptr);
  EXPECT_EQ(seen->modality, Qt::ApplicationModal);
  EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen->buttons, QMessageBox::Ok);
  EXPECT_EQ(seen->title, QStringLiteral("提示"));
  EXPECT_EQ(seen->text, QStringLiteral("/tmp/<b>x</b>.txt\n是unicode文件"));
  EXPECT_EQ(seen->format, Qt::PlainText);
  EXPECT_EQ(seen->cursor, Qt::ArrowCursor);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QApplication::restoreOverrideCursor();
}

}  // namespace
