// The directory list of a folder panel: the path from "/" down to Directory()
// (open folders, indented by depth), then Directory()'s subdirectories (closed
// folders, sorted, hidden ones left out). Opening an entry (double-click or Enter)
// moves there; a folder that cannot be read is not entered: the list stays where
// it is and the system beeps.
//
// When the directory changes, the linked file list's Directory is set first, then
// the drive selector follows, and only then OnChange runs, so that a handler sees
// the new listing.
#pragma once

#include <QListWidget>
#include <string>
#include <string_view>

#include "platform/list_item_delegate.h"

class TFileListBox;

class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  const std::string& Directory() const { return directory_; }
  // Moves to directory. One that cannot be listed is not entered: the list stays
  // where it is and false is returned.
  bool SetDirectory(std::string_view directory);
  // Lists the directory again, and its file list with it, whatever changed. When
  // it cannot be listed any more, the nearest folder above it that can is entered.
  void ReadAgain();

  void SetFileList(TFileListBox* file_list);
  void SetItemHeight(int height);

 signals:
  // The directory has changed and the file list has followed; OnChange comes next.
  void DirectoryMoved();
  // The directory has changed; the file list and the drive selector have followed.
  void OnChange(QObject* Sender);

 private:
  void ShowEntries(const std::vector<std::string>& subdirectories);
  void OpenEntry(QListWidgetItem* item);

  std::string directory_;
  TFileListBox* file_list_ = nullptr;
  platform::ListItemDelegate* delegate_ = new platform::ListItemDelegate(this);
};
