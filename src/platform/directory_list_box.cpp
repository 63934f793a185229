/*
 * Shows a directory as its chain of open folders followed by its subdirectories, and moves when an
 * entry is opened. SetDirectory and ReadAgain both list the folder first and change directory_
 * only once that has worked, so a failure leaves the rows and the linked file list as they were.
 * After a move the order is fixed: rows, file list, DirectoryMoved, then OnChange. directory_
 * stays empty until the first successful SetDirectory.
 */
#include "platform/directory_list_box.h"

#include <QStyle>
#include <vector>

#include "listing/directory_entries.h"
#include "listing/path.h"
#include "platform/beep.h"
#include "platform/file_list_box.h"
#include "platform/shown_name.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

QListWidgetItem* Entry(const QIcon& icon, const std::string& path, int depth) {
  auto* item = new QListWidgetItem(icon, platform::ShownName(listing::BaseName(path)));
  // The path is kept as raw bytes beside the shown name, so that opening the entry uses the exact
  // path.
  item->setData(kPathRole, QByteArray::fromStdString(path));
  item->setData(platform::kDepthRole, depth);
  return item;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(delegate_);
  connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::OpenEntry);
}

void TDirectoryListBox::SetItemHeight(int height) {
  delegate_->SetItemHeight(height);
  doItemsLayout();
}

void TDirectoryListBox::SetFileList(TFileListBox* file_list) {
  file_list_ = file_list;
  // A file list linked late catches up with the current directory at once.
  if (file_list_ && !directory_.empty()) file_list_->SetDirectory(directory_);
}

bool TDirectoryListBox::SetDirectory(std::string_view directory) {
  const std::string clean = listing::CleanPath(directory);
  if (clean == directory_) return true;
  const auto subdirectories = listing::ListSubdirectories(clean);
  if (!subdirectories) return false;
  directory_ = clean;
  ShowEntries(*subdirectories);
  if (file_list_) file_list_->SetDirectory(directory_);
  emit DirectoryMoved();
  emit OnChange(this);
  return true;
}

void TDirectoryListBox::ReadAgain() {
  if (directory_.empty()) return;
  // Climbs one folder per failed listing, as from "/a/b" to "/a" to "/". When even "/" fails,
  // nothing changes and no signal is sent.
  for (std::string directory = directory_;; directory = listing::CleanPath(directory + "/..")) {
    if (const auto subdirectories = listing::ListSubdirectories(directory)) {
      directory_ = directory;
      ShowEntries(*subdirectories);
      if (file_list_ && file_list_->Directory() == directory_) {
        file_list_->ReadAgain();
      } else if (file_list_) {
        file_list_->SetDirectory(directory_);
      }
      emit DirectoryMoved();
      emit OnChange(this);
      return;
    }
    if (directory == "/") return;
  }
}

void TDirectoryListBox::ShowEntries(const std::vector<std::string>& subdirectories) {
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // Keeps the list's own signals quiet while the rows are rebuilt; it ends with this method,
  // before the callers emit theirs.
  const QSignalBlocker quiet(this);
  clear();
  int depth = 0;
  addItem(Entry(open, "/", depth));
  // For "/usr/lib" the first slash found is at 4, which adds "/usr" at depth 1; the next search
  // finds none, so the whole path is added at depth 2 and the loop ends. For "/" the loop does not
  // run.
  for (std::size_t slash = directory_.find('/', 1); directory_ != "/";
       slash = directory_.find('/', slash + 1)) {
    addItem(Entry(open, directory_.substr(0, slash), ++depth));
    if (slash == std::string::npos) break;
  }
  // Must come before the subdirectories are added, while the last row is still the open directory
  // itself.
  setCurrentRow(count() - 1);
  for (const auto& name : subdirectories) {
    addItem(Entry(closed, listing::JoinPath(directory_, name), depth + 1));
  }
}

void TDirectoryListBox::OpenEntry(QListWidgetItem* item) {
  // A successful move clears the rows and deletes item, so its path is copied out first and item
  // is not used afterwards.
  if (item && !SetDirectory(item->data(kPathRole).toByteArray().toStdString())) {
    platform::Beep();
  }
}
