// Hot tracking for an item view: the item under the mouse is drawn
// underlined in the link colour on a light tint of the highlight, as a tree
// with hot tracking looks; the style draws the other items.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace yomiku::platform {

class HotTrackDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Puts the delegate on view and has it told where the mouse is.
void InstallHotTracking(QAbstractItemView* view);

}  // namespace yomiku::platform
