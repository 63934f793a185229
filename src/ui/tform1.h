// The main window: the Convert button and the two folder panels, source (S) and
// destination (D), each a drive selector, a directory list, a file list, a
// text-only filter and a count label.
#pragma once

#include <QWidget>

#include "platform/button.h"
#include "platform/directory_list_box.h"
#include "platform/drive_combo_box.h"
#include "platform/file_list_box.h"
#include "ui/run_progress.h"

class QCheckBox;
class QGroupBox;
class QLabel;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1();

  TButton* ConvertBtn;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  TDirectoryListBox* SDirectoryLB;
  TDriveComboBox* SDriveCB;
  TFileListBox* SFileLB;
  QCheckBox* STxtCheckBox;
  TDriveComboBox* DDriveCB;
  TDirectoryListBox* DDirectoryLB;
  TFileListBox* DFileLB;
  QCheckBox* DTxtCheckBox;
  QLabel* SSumLB;
  QLabel* DSumLB;

  // When a run's progress window appears and how often a run processes events
  // (tests shorten both).
  ui::ProgressTiming progress_timing;

 public slots:
  void ConvertBtnClick(QObject* Sender);
  void STxtCheckBoxClick(QObject* Sender);
  void DTxtCheckBoxClick(QObject* Sender);
  void SFileLBChange(QObject* Sender);
  void FormCreate(QObject* Sender);
  void SDirectoryLBChange(QObject* Sender);
  void DDirectoryLBChange(QObject* Sender);

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // The window is not closed while a run goes on (取消 stops it).
  void closeEvent(QCloseEvent* event) override;

 private:
  // Moves the window so that all of it, frame included, is on its screen.
  void KeepOnScreen();
  static void ShowFileCount(const TFileListBox* files, QLabel* sum);
  static void ApplyFilter(const QCheckBox* filter, TFileListBox* files);
  void ReadPanelsAgain();

  bool running_ = false;  // a conversion run is under way
  bool placed_ = false;   // kept on the screen with its real frame once
};

// The program's one main window, from its creation to the end of the message loop.
extern TForm1* Form1;
