/*
 * Keeps the window painted during a run that occupies its thread, by processing events from inside
 * the run's own calls. NextFile and Continue record the position, then Refresh, at a limited rate,
 * creates the dialog once the run is old enough and processes events. A press of 取消 handled there
 * sets cancelled_, which both calls report back to the run.
 */
#include "ui/run_progress.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "ui/run_progress_dialog.h"

namespace ui {
namespace {

// The events that carry a user's input (and drops, which move a panel).
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

RunProgress::RunProgress(QWidget* window, int files, ProgressTiming timing)
    : window_(window), files_(files), timing_(timing) {
  since_start_.start();
  since_refresh_.start();
  // Installed on the application, since a filter on the window alone would miss events sent to its
  // child controls.
  qApp->installEventFilter(this);
}

RunProgress::~RunProgress() {
  qApp->removeEventFilter(this);
  delete dialog_;
}

bool RunProgress::NextFile(int index, const std::string& name) {
  index_ = index;
  name_ = name;
  bytes_done_ = bytes_total_ = 0;
  Refresh();
  return !cancelled_;
}

bool RunProgress::Continue(std::uint64_t bytes_done, std::uint64_t bytes_total) {
  bytes_done_ = bytes_done;
  bytes_total_ = bytes_total;
  Refresh();
  return !cancelled_;
}

void RunProgress::Refresh() {
  if (since_refresh_.elapsed() < timing_.refresh_every_ms) return;
  if (!dialog_ && since_start_.elapsed() >= timing_.show_after_ms) {
    dialog_ = new RunProgressDialog(window_, files_);
    connect(dialog_, &RunProgressDialog::Cancelled, this, [this] { cancelled_ = true; });
    ShowCurrent();
    dialog_->show();
  } else if (dialog_) {
    ShowCurrent();
  }
  QCoreApplication::processEvents();
  // Restarted after the events, so the time they took does not count towards the next interval.
  since_refresh_.restart();
}

void RunProgress::ShowNow() {
  if (dialog_) ShowCurrent();
}

void RunProgress::ShowCurrent() {
  // ShowFile sets the bytes bar to 0, so it has to come before ShowBytes.
  dialog_->ShowFile(index_, name_);
  dialog_->ShowBytes(bytes_done_, bytes_total_);
}

bool RunProgress::eventFilter(QObject* watched, QEvent* event) {
  if (IsInput(event->type()) && watched->isWidgetType()) {
    const QWidget* widget = static_cast<QWidget*>(watched);
    // The dialog is a window of its own, so its button still gets clicks although window_ is its
    // parent.
    if (widget->window() == window_) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
