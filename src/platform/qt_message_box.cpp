#include "platform/qt_message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "convert/message_box.h"
#include "platform/window_placement.h"

namespace platform {
namespace {

// A title bar's icon, close button, borders and paddings, with room to spare.
constexpr int kTitleBarDecoration = 120;

// A title bar with a close button only: no minimise, no maximise.
constexpr Qt::WindowFlags kNoticeFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

class NoticeBox : public QMessageBox {
 public:
  NoticeBox(const QString& text, const QString& caption, QWidget* window)
      : QMessageBox(QMessageBox::NoIcon, caption, QString(), QMessageBox::Ok, nullptr,
                    kNoticeFlags),
        window_(window) {
    setTextFormat(Qt::PlainText);  // a file name is never read as markup
    setText(text);
    setWindowModality(Qt::ApplicationModal);
    QAbstractButton* ok = button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
    // The box takes the width its layout needs at least: make the caption part of it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
      grid->addItem(new QSpacerItem(CaptionWidth(caption), 0, QSizePolicy::Fixed), grid->rowCount(),
                    0, 1, grid->columnCount());
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sets the box's final size
    if (event->spontaneous()) return;
    QScreen* screen = this->screen();
    QRect frame(QPoint(), frameGeometry().size());
    if (window_ && window_->isVisible()) {
      if (QWindow* handle = windowHandle(); handle && window_->windowHandle()) {
        handle->setTransientParent(window_->windowHandle());
      }
      screen = window_->screen();
      frame.moveCenter(window_->frameGeometry().center());
    } else {
      frame.moveCenter(screen->availableGeometry().center());
    }
    // Never beyond the screen's edges, the title bar above all.
    move(PlaceOnScreen(frame, screen->availableGeometry()));
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

int CaptionWidth(const QString& caption) {
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pixelSize() > 0) {
    font.setPixelSize(font.pixelSize() * 3 / 2);
  } else {
    font.setPointSizeF(font.pointSizeF() * 1.5);
  }
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarDecoration;
}

void ShowQtMessageBox(const std::string& text, const std::string& caption, QWidget* window) {
  NoticeBox box(QString::fromStdString(text), QString::fromStdString(caption), window);
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (busy) QApplication::restoreOverrideCursor();
}

void InstallQtMessageBox(QWidget* main_window) {
  convert::SetMessageBoxHandler([window = QPointer<QWidget>(main_window)](
                                    const std::string& text, const std::string& caption) {
    ShowQtMessageBox(text, caption, window.data());
  });
}

}  // namespace platform
