/*
 * Replaces the style's item painting with a callback: paint sets up the painter from the view's
 * palette, lets the owner draw, then has the style add the focus frame. The base class's paint is
 * not called, so the callback must fill the background itself. sizeHint changes only the height.
 */
#include "platform/qt/owner_draw_delegate.h"

#include <QApplication>
#include <QPainter>

namespace yomiku::platform {

OwnerDrawDelegate::OwnerDrawDelegate(int itemHeight, DrawItem drawItem, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight), drawItem_(std::move(drawItem)) {}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  QPalette::ColorGroup group = QPalette::Active;
  // Disabled is tested first, so a disabled item in an inactive window still gets the disabled
  // colours.
  if (!option.state.testFlag(QStyle::State_Enabled)) {
    group = QPalette::Disabled;
  } else if (!option.state.testFlag(QStyle::State_Active)) {
    group = QPalette::Inactive;
  }
  painter->save();
  painter->setFont(option.font);
  painter->setBrush(option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(
      option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  if (drawItem_) {
    drawItem_(*painter, index.row(), option.rect, option.state);
  } else {
    // Without a callback the item is drawn as plain text on its background.
    painter->fillRect(option.rect, painter->brush());
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
  }
  // Undoes whatever the callback changed, such as clipping or a transform, before the frame is
  // drawn and the next item painted.
  painter->restore();

  if (option.state.testFlag(QStyle::State_HasFocus)) {
    QStyleOptionFocusRect focus;
    // Copies only the common part (rectangle, state, palette), as the two option types are
    // siblings.
    focus.QStyleOption::operator=(option);
    focus.backgroundColor =
        option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(itemHeight_);
  return size;
}

}  // namespace yomiku::platform
