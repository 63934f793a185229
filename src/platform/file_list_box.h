// The file list of a folder panel: the names of the files in Directory() that
// match Mask(), in the listed order (listing::ListFiles), one of them highlighted
// at most.
//
// The list is built anew only when Directory or Mask is set to a value other than
// the one it holds; setting the same value reads nothing. Hidden files (names
// beginning with ".") are left out, and only regular files and links to regular
// files are listed. A file that matches two patterns of the mask is listed twice.
// Names keep their exact bytes, so a name that is not UTF-8 can still be opened.
#pragma once

#include <QListWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/file_identity.h"
#include "platform/list_item_delegate.h"

class TFileListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TFileListBox(QWidget* parent = nullptr);

  const std::string& Directory() const { return directory_; }
  void SetDirectory(std::string_view directory);
  const std::string& Mask() const { return mask_; }
  void SetMask(std::string_view mask);
  void SetItemHeight(int height);
  // Lists the directory again, whatever changed.
  void ReadAgain();
  // True when Directory() still names the folder that was listed (the same device
  // and inode): false once another folder has taken its place, as when the
  // volume mounted there has been unmounted, or when it is gone.
  bool ListsItsDirectory() const;

  // The exact bytes of the name at index (0 <= index < count()).
  const std::string& Name(int index) const { return names_.at(static_cast<std::size_t>(index)); }
  // The highlighted entry, or -1 when none is.
  int ItemIndex() const;
  void SetItemIndex(int index);

 signals:
  // The highlighted entry has changed (a listing anew does not raise it).
  void OnChange(QObject* Sender);

 private:
  void ReadFileNames();

  std::string directory_;
  std::string mask_ = "*.*";
  std::vector<std::string> names_;
  std::optional<listing::FileIdentity> listed_;  // the folder listed, when there was one
  platform::ListItemDelegate* delegate_ = new platform::ListItemDelegate(this);
};
