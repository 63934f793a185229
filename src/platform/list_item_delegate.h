// Draws the entries of the file controls' lists at a fixed item height, indented
// by the depth an entry carries in kDepthRole (the directory tree).
#pragma once

#include <QStyledItemDelegate>

namespace platform {

inline constexpr int kDepthRole = Qt::UserRole + 1;

class ListItemDelegate : public QStyledItemDelegate {
 public:
  ListItemDelegate(int item_height, QObject* parent);
  void SetItemHeight(int height) { item_height_ = height; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  int item_height_;
};

}  // namespace platform
