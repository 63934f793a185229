#include "platform/list_item_delegate.h"

namespace platform {
namespace {

constexpr int kIndentPerLevel = 8;

int Indent(const QModelIndex& index) { return index.data(kDepthRole).toInt() * kIndentPerLevel; }

}  // namespace

ListItemDelegate::ListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QSize natural = QStyledItemDelegate::sizeHint(option, index);
  return {natural.width() + Indent(index), item_height_ > 0 ? item_height_ : natural.height()};
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem indented = option;
  indented.rect.setLeft(option.rect.left() + Indent(index));
  QStyledItemDelegate::paint(painter, indented, index);
}

}  // namespace platform
