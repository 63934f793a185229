// The small progress window of a long conversion run: the file being converted,
// how many of how many (and a bar for it), how far into the file (a bar that
// moves for a large one), and one button, 取消.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

class RunProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // Application-modal, over window; files is the number of files of the run.
  RunProgressDialog(QWidget* window, int files);

  // The file at index (from 0) is being converted; name as on disk.
  void ShowFile(int index, const std::string& name);
  // bytes_done of the current file's bytes_total are converted.
  void ShowBytes(std::uint64_t bytes_done, std::uint64_t bytes_total);

  QPushButton* CancelButton() const { return cancel_; }

 signals:
  // 取消 was pressed, or the window was closed (Esc, its close button).
  void Cancelled();

 private:
  int files_;
  QLabel* file_;
  QLabel* count_;
  QProgressBar* file_bar_;
  QProgressBar* bytes_bar_;
  QPushButton* cancel_;
};

}  // namespace ui
