// A conversion run's progress, for as long as a RunProgress lives. The run stays
// on the window's thread and stays one run: between files, and between the
// blocks of a large file or while a lock is waited for (as the conversion's
// observer), the events due are processed so the window keeps painted, while
// no input reaches it. Once the run has lasted a while, a modal progress window
// shows over it; its button 取消 stops the run at the next file, or inside a file
// (nothing of that file's conversion is then left).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <string>

#include "convert/observer.h"

namespace ui {

class RunProgressDialog;

struct ProgressTiming {
  int show_after_ms = 1000;   // the progress window appears once a run is this old
  int refresh_every_ms = 40;  // events are processed at most this often
};

class RunProgress : public QObject, public convert::Observer {
 public:
  // For a run over files files in window.
  RunProgress(QWidget* window, int files, ProgressTiming timing);
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;
  ~RunProgress() override;

  // The file at index (from 0), name as on disk, comes next. False when the run
  // has been cancelled: the file is not to be converted.
  bool NextFile(int index, const std::string& name);

  // Brings the progress window, if it shows, up to the file and bytes of now,
  // whenever its last refresh was: before a notice about that file opens over it.
  void ShowNow();

  // convert::Observer: false once 取消 has been pressed.
  bool Continue(std::uint64_t bytes_done, std::uint64_t bytes_total) override;

 protected:
  // Holds back input meant for the window while the run goes on.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Processes the events due, showing the progress window when it is time.
  void Refresh();
  void ShowCurrent();

  QWidget* window_;
  int files_;
  ProgressTiming timing_;
  QElapsedTimer since_start_;
  QElapsedTimer since_refresh_;
  RunProgressDialog* dialog_ = nullptr;  // a child of window_, deleted with the run
  int index_ = 0;
  std::string name_;
  std::uint64_t bytes_done_ = 0, bytes_total_ = 0;
  bool cancelled_ = false;
};

}  // namespace ui
