// Draws the entries of the file controls' lists at the item height set, indented
// by the depth an entry carries in kDepthRole (the directory tree).
#pragma once

#include <QStyledItemDelegate>

namespace platform {

inline constexpr int kDepthRole = Qt::UserRole + 1;

class ListItemDelegate : public QStyledItemDelegate {
 public:
  explicit ListItemDelegate(QObject* parent);
  void SetItemHeight(int height) { item_height_ = height; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  int item_height_ = 0;  // 0: the style's own height
};

}  // namespace platform
