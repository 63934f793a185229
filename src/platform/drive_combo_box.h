// The drive selector of a folder panel: the mounted file systems, "/" first, then
// by mount path, each shown with its mount path and its label where it has one
// (listing/mounts.h: paths of any bytes, shown readably).
//
// Choosing one moves the linked directory list to the directory last visited on
// that file system (at first its root). When the directory list moves onto
// another file system, the selector shows that one. The list of file systems is
// read again whenever it is opened.
#pragma once

#include <QComboBox>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);

  void SetDirList(TDirectoryListBox* dir_list);

  // The mount path of the file system shown.
  std::string Drive() const;
  // Chooses the file system mounted at root, as a user's choice does.
  void SetDrive(std::string_view root);

  // Reads the mounted file systems again and shows the one the directory list is on.
  void ReadAgain();

  void showPopup() override;

 private:
  void ReadVolumes();
  void Choose(int index);
  void FollowDirectory();
  int VolumeOf(const std::string& path) const;

  std::vector<std::string> roots_;
  std::map<std::string, std::string> last_visited_;  // by mount path
  TDirectoryListBox* dir_list_ = nullptr;
};
