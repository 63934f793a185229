#include "platform/file_list_box.h"

#include <sys/stat.h>

#include <QStringList>

#include "platform/directory_entries.h"
#include "platform/file_mask.h"
#include "platform/list_item_delegate.h"
#include "platform/path.h"

namespace {

// The names in directory that the mask lists, each as often as patterns match it,
// sorted with letter case ignored (names equal but for case in byte order).
std::vector<std::string> ListedNames(const std::string& directory, const platform::FileMask& mask) {
  std::vector<std::pair<std::u32string, std::string>> keyed;  // folded name, name
  const platform::DirectoryHandle dir = platform::OpenDirectory(directory);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    std::u32string folded = platform::FoldCase(name);
    const int matches = mask.MatchCount(folded);
    if (matches == 0 || !platform::EntryIs(dir.get(), *entry, S_IFREG)) continue;
    keyed.insert(keyed.end(), matches, {std::move(folded), std::string(name)});
  }
  return platform::SortedNames(std::move(keyed));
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
