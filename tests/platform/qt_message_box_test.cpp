// The real notice: what kind of box it is, where it opens and how wide, and the
// pointer while it waits.

#include "platform/qt_message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>

namespace {

// Runs look on the box once it is open, then presses its button; returns whether
// a box was open. look must not assert: a failure must not leave the box open.
bool WhileOpen(const std::function<void(QMessageBox*)>& look, const std::function<void()>& show) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      if (modal != nullptr) modal->close();
      return;
    }
    seen = true;
    look(box);
    box->buttons().front()->click();
  });
  show();
  return seen;
}

// What the box was while it waited.
struct SeenBox {
  QWidget* parent = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  QMessageBox::Icon icon = QMessageBox::Information;
  QMessageBox::StandardButtons buttons;
  QString button_text;
  bool button_has_icon = true;
  Qt::WindowFlags flags;
  QString title, text;
  Qt::TextFormat format = Qt::AutoText;
  std::optional<Qt::CursorShape> cursor;
  QWindow* transient_parent = nullptr;
  QRect geometry;
};

SeenBox Look(QMessageBox* box) {
  const QCursor* cursor = QApplication::overrideCursor();
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  return {box->parentWidget(),
          box->windowModality(),
          box->icon(),
          box->standardButtons(),
          ok ? ok->text() : QString(),
          ok ? !ok->icon().isNull() : true,
          box->windowFlags(),
          box->windowTitle(),
          box->text(),
          box->textFormat(),
          cursor ? std::optional(cursor->shape()) : std::nullopt,
          box->windowHandle() ? box->windowHandle()->transientParent() : nullptr,
          box->frameGeometry()};
}

TEST(QtMessageBox, PlainOwnerlessModalBoxWithOneButton) {
  QApplication::setOverrideCursor(Qt::BusyCursor);  // as during a run
  std::optional<SeenBox> seen;
  EXPECT_TRUE(
      WhileOpen([&](QMessageBox* box) { seen = Look(box); },
                [] { platform::ShowQtMessageBox("/tmp/<b>x</b>.txt\n是unicode文件", "提示"); }))
      << "no message box was shown";
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->parent, nullptr);
  EXPECT_EQ(seen->transient_parent, nullptr);
  EXPECT_EQ(seen->modality, Qt::ApplicationModal);
  EXPECT_EQ(seen->icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen->buttons, QMessageBox::Ok);
  EXPECT_EQ(seen->button_text, QStringLiteral("确定"));
  EXPECT_FALSE(seen->button_has_icon);
  EXPECT_FALSE(seen->flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(seen->flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(seen->flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(seen->title, QStringLiteral("提示"));
  EXPECT_EQ(seen->text, QStringLiteral("/tmp/<b>x</b>.txt\n是unicode文件"));
  EXPECT_EQ(seen->format, Qt::PlainText);
  EXPECT_EQ(seen->cursor, Qt::ArrowCursor);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QApplication::restoreOverrideCursor();
}

// Over the main window: transient for it, yet not its child, so the window is
// neither disabled nor moved by it; centred over it.
TEST(QtMessageBox, StaysAboveTheMainWindowWithoutBeingItsChild) {
  for (const QPoint at : {QPoint(40, 30), QPoint(200, 120)}) {
    QWidget window;
    window.setFixedSize(554, 411);
    window.move(at);
    window.show();
    const QRect before = window.frameGeometry();
    std::optional<SeenBox> seen;
    bool window_enabled = false;
    EXPECT_TRUE(WhileOpen(
        [&](QMessageBox* box) {
          seen = Look(box);
          window_enabled = window.isEnabled();
        },
        [&] { platform::ShowQtMessageBox("该文件不存在", "提示", &window); }));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->parent, nullptr);
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty());
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(seen->transient_parent, window.windowHandle());
    EXPECT_TRUE(window_enabled);
    EXPECT_EQ(window.frameGeometry(), before);
    EXPECT_LE((seen->geometry.center() - before.center()).manhattanLength(), 1)
        << "box at " << seen->geometry.x() << "," << seen->geometry.y();
  }
}

TEST(QtMessageBox, WideEnoughForItsWholeCaption) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFontMetrics title(bold);
  for (const char* caption : {"提示", "转换完成", "Quillmere", "一个很长很长很长的标题文字"}) {
    const QString shown = QString::fromUtf8(caption);
    // The window manager's font may be larger than ours, and its buttons take room.
    EXPECT_GE(platform::CaptionWidth(shown), title.horizontalAdvance(shown) * 3 / 2 + 100)
        << caption;
    std::optional<SeenBox> seen;
    EXPECT_TRUE(WhileOpen([&](QMessageBox* box) { seen = Look(box); },
                          [&] { platform::ShowQtMessageBox("x", caption); }));
    ASSERT_TRUE(seen.has_value());
    EXPECT_GE(seen->geometry.width(), platform::CaptionWidth(shown)) << caption;
  }
}

}  // namespace
