// Items drawn entirely by their owner, as an owner-drawn list box of the
// original window system did: before the owner's call the painter carries the
// view's font, a brush of the item's background (the highlight when the item
// is selected) and a pen of its text colour; after it the focus frame is
// drawn over the item that has the focus. Every item has one fixed height.
#pragma once

#include <QRect>
#include <QStyle>
#include <QStyledItemDelegate>
#include <functional>

class QPainter;

namespace yomiku::platform {

class OwnerDrawDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using DrawItem =
      std::function<void(QPainter& canvas, int index, const QRect& rect, QStyle::State state)>;

  OwnerDrawDelegate(int itemHeight, DrawItem drawItem, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int itemHeight_;
  DrawItem drawItem_;
};

}  // namespace yomiku::platform
