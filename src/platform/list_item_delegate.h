// Draws the entries of the file controls' lists at the item height set, indented
// by the depth an entry carries in kDepthRole (the directory tree). An entry cut
// short (with "…", or by the list's edge) shows in full as its tooltip.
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
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // True when the entry's text is not seen whole: it does not fit where option
  // places it (so it is drawn cut short with "…"), or it reaches beyond visible.
  bool IsCutShort(const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QRect& visible) const;

 private:
  int item_height_ = 0;  // 0: the style's own height
};

}  // namespace platform
