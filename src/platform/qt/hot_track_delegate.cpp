#include "platform/qt/hot_track_delegate.h"

#include <QAbstractItemView>

namespace yomiku::platform {

void HotTrackDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!(option->state & QStyle::State_MouseOver)) return;
  option->font.setUnderline(true);
  option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
  // The selected item keeps the selection's colours; the tint shows under
  // any other.
  if (!(option->state & QStyle::State_Selected)) {
    QColor tint = option->palette.color(QPalette::Highlight);
    tint.setAlpha(40);
    option->backgroundBrush = tint;
  }
}

void InstallHotTracking(QAbstractItemView* view) {
  view->setItemDelegate(new HotTrackDelegate(view));
  // The view follows the mouse only on the hover events of its viewport.
  view->setMouseTracking(true);
  view->viewport()->setAttribute(Qt::WA_Hover);
}

}  // namespace yomiku::platform
