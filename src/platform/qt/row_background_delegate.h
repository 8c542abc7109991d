// Draws a view's rows as the view itself does, on a background colour that
// the owner chooses per row at every paint. A selected row keeps the view's
// highlight.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace yomiku::platform {

class RowBackgroundDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Nothing leaves the row in the view's own colours.
  using Provider = std::function<std::optional<QColor>(int row)>;

  explicit RowBackgroundDelegate(Provider provider, QObject* parent = nullptr);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  Provider provider_;
};

}  // namespace yomiku::platform
