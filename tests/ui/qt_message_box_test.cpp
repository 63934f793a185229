// The real notice: what kind of box it is, and the pointer while it waits.

#include "platform/qt_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

// ShowQtMessageBox blocks until the box is closed, so the checks are queued beforehand on a zero
// timer and run inside the box's own event loop.
TEST(QtMessageBox, PlainOwnerlessModalBoxWithOneOkButton) {
  QApplication::setOverrideCursor(Qt::BusyCursor);  // as during a run
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(box->text(), QStringLiteral("/tmp/<b>x</b>.txt\n是unicode文件"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    // Closes the box, which lets the blocked call below return.
    box->button(QMessageBox::Ok)->click();
  });
  platform::ShowQtMessageBox("/tmp/<b>x</b>.txt\n是unicode文件", "提示");
  // Without this the test would pass even if the queued checks had never run.
  EXPECT_TRUE(seen);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  // Pops the busy cursor this test pushed, so the application-wide cursor stack is left as it was
  // found.
  QApplication::restoreOverrideCursor();
}

}  // namespace
