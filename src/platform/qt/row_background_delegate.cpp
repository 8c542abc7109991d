/*
 * Asks the provider for a colour whenever a cell's style option is filled, and paints with it.
 */
#include "platform/qt/row_background_delegate.h"

namespace yomiku::platform {

RowBackgroundDelegate::RowBackgroundDelegate(Provider provider, QObject* parent)
    : QStyledItemDelegate(parent), provider_(std::move(provider)) {}

void RowBackgroundDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
  // The base call fills the brush from the model, so the provider's colour must come after.
  QStyledItemDelegate::initStyleOption(option, index);
  if (!provider_) return;
  if (const std::optional<QColor> color = provider_(index.row())) {
    option->backgroundBrush = QBrush(*color);
  }
}

}  // namespace yomiku::platform
