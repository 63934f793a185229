/*
 * Draws list entries shifted right by their depth and shows a tooltip for those whose text is not
 * seen whole. Indented gives paint and IsCutShort the same shifted rectangle, so the check
 * measures the place where the text is drawn; sizeHint widens the entry by the same amount.
 */
#include "platform/list_item_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace platform {
namespace {

constexpr int kIndentPerLevel = 8;

// An entry without kDepthRole data gives 0 and is not indented; depth 3 gives 24 pixels.
int Indent(const QModelIndex& index) { return index.data(kDepthRole).toInt() * kIndentPerLevel; }

QStyleOptionViewItem Indented(const QStyleOptionViewItem& option, const QModelIndex& index) {
  QStyleOptionViewItem indented = option;
  // setLeft leaves the right edge in place, so the room for the text shrinks by the indent.
  indented.rect.setLeft(option.rect.left() + Indent(index));
  return indented;
}

}  // namespace

ListItemDelegate::ListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QSize natural = QStyledItemDelegate::sizeHint(option, index);
  return {natural.width() + Indent(index), item_height_ > 0 ? item_height_ : natural.height()};
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, Indented(option, index), index);
}

bool ListItemDelegate::IsCutShort(const QStyleOptionViewItem& option, const QModelIndex& index,
                                  const QRect& visible) const {
  QStyleOptionViewItem shown = Indented(option, index);
  // Fills in the entry's text and font, which the measurements below read.
  initStyleOption(&shown, index);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // Where the style draws the text, less the margins it keeps on both sides.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, widget)
                         .adjusted(margin, 0, -margin, 0);
  const int needed = shown.fontMetrics.horizontalAdvance(shown.text);
  // The last pixel is left + needed - 1, as QRect::right() is inclusive: text 100 wide that starts
  // at 24 ends at 123.
  return needed > text.width() || text.left() < visible.left() ||
         text.left() + needed - 1 > visible.right();
}

bool ListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  if (IsCutShort(option, index, view->viewport()->rect())) {
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                       option.rect);
  } else {
    // Clears a tip still showing for another entry that was cut short.
    QToolTip::hideText();
  }
  return true;
}

}  // namespace platform
