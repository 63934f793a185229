#include "platform/file_list_box.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QStringList>
#include <algorithm>
#include <memory>

#include "platform/file_mask.h"
#include "platform/list_item_delegate.h"
#include "platform/path.h"

namespace {

bool IsRegularFile(int directory_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  return ::fstatat(directory_fd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

// The names in directory that the mask lists, each as often as patterns match it,
// sorted with letter case ignored (names equal but for case in byte order).
std::vector<std::string> ListedNames(const std::string& directory, const platform::FileMask& mask) {
  std::vector<std::pair<std::u32string, std::string>> keyed;  // folded name, name
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    std::u32string folded = platform::FoldCase(name);
    const int matches = mask.MatchCount(folded);
    if (matches == 0 || !IsRegularFile(::dirfd(dir.get()), *entry)) continue;
    keyed.insert(keyed.end(), matches, {std::move(folded), std::string(name)});
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& [folded, name] : keyed) names.push_back(std::move(name));
  return names;
}

}  // namespace

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(delegate_);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (OnChange) OnChange(this);
  });
}

void TFileListBox::SetItemHeight(int height) {
  delegate_->SetItemHeight(height);
  doItemsLayout();
}

void TFileListBox::SetDirectory(std::string_view directory) {
  const std::string clean = platform::CleanPath(directory);
  if (clean == directory_) return;
  directory_ = clean;
  ReadFileNames();
}

void TFileListBox::SetMask(std::string_view mask) {
  if (mask == mask_) return;
  mask_ = mask;
  ReadFileNames();
}

int TFileListBox::ItemIndex() const {
  const int row = currentRow();
  return row >= 0 && item(row)->isSelected() ? row : -1;
}

void TFileListBox::SetItemIndex(int index) {
  if (index < 0) {
    clearSelection();
  } else {
    setCurrentRow(index);
  }
}

void TFileListBox::ReadFileNames() {
  names_ = directory_.empty() ? std::vector<std::string>()
                              : ListedNames(directory_, platform::FileMask(mask_));
  QStringList shown;
  shown.reserve(Count());
  for (const auto& name : names_) shown.push_back(platform::ShownName(name));
  const QSignalBlocker quiet(this);
  clear();
  addItems(shown);
}
