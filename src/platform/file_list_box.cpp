/*
 * Lists the files of one folder that match a mask, and keeps each name's exact bytes beside the
 * text shown. SetDirectory, SetMask and ReadAgain lead to ReadFileNames, which refills the names
 * and the rows together, so that a row number is also the index for Name. A change of the
 * highlight reaches the owner through OnChange.
 */
#include "platform/file_list_box.h"

#include <QStringList>

#include "listing/directory_entries.h"
#include "listing/path.h"
#include "platform/shown_name.h"

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(delegate_);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { emit OnChange(this); });
}

void TFileListBox::SetItemHeight(int height) {
  delegate_->SetItemHeight(height);
  doItemsLayout();
}

void TFileListBox::SetDirectory(std::string_view directory) {
  const std::string clean = listing::CleanPath(directory);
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
  // clearSelection leaves the current row in place, so the row alone would still report an entry
  // after SetItemIndex(-1).
  return row >= 0 && item(row)->isSelected() ? row : -1;
}

void TFileListBox::SetItemIndex(int index) {
  if (index < 0) {
    clearSelection();
  } else {
    setCurrentRow(index);
  }
}

void TFileListBox::ReadAgain() { ReadFileNames(); }

bool TFileListBox::ListsItsDirectory() const {
  return listed_.has_value() && listed_ == listing::IdentityOf(directory_);
}

void TFileListBox::ReadFileNames() {
  listed_ = directory_.empty() ? std::nullopt : listing::IdentityOf(directory_);
  names_ = directory_.empty() ? std::vector<std::string>() : listing::ListFiles(directory_, mask_);
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(names_.size()));
  for (const auto& name : names_) shown.push_back(platform::ShownName(name));
  // clear() drops the highlight; the blocker keeps that from raising OnChange.
  const QSignalBlocker quiet(this);
  clear();
  addItems(shown);
}
