#include "platform/qt/owner_draw_list_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/qt/sjis_qstring.h"

namespace yomiku::platform {
namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(OwnerDrawListBox::kItemHeight);
    return size;
  }
};

}  // namespace

OwnerDrawListBox::OwnerDrawListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setItemDelegate(new FixedHeightDelegate(this));
  // The selection, not the current row: a mouse press moves the current row
  // before it selects, and the press may end off the list, with no click.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!programChange_ && selectedIndex() >= 0) emit userSelected();
  });
  // A click on the item that is already current changes no row; the user has
  // still chosen it.
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
    if (!programChange_) emit userSelected();
  });
}

void OwnerDrawListBox::setItems(std::vector<std::string> items) {
  programChange_ = true;
  clear();
  items_ = std::move(items);
  for (const std::string& text : items_) addItem(ToQString(text));
  setCurrentRow(-1);
  clearSelection();
  programChange_ = false;
}

void OwnerDrawListBox::setItemText(int index, std::string_view text) {
  items_.at(static_cast<std::size_t>(index)) = std::string(text);
  item(index)->setText(ToQString(text));
}

void OwnerDrawListBox::removeItem(int index) {
  programChange_ = true;
  items_.erase(items_.begin() + index);
  delete takeItem(index);
  programChange_ = false;
}

void OwnerDrawListBox::appendItem(std::string_view text) {
  programChange_ = true;
  items_.emplace_back(text);
  addItem(ToQString(text));
  programChange_ = false;
}

int OwnerDrawListBox::selectedIndex() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return -1;
  return row(selected.constFirst());
}

QSize OwnerDrawListBox::minimumSizeHint() const {
  const int inside = std::max(2 * kItemHeight, verticalScrollBar()->minimumSizeHint().height());
  return {QListWidget::minimumSizeHint().width(), inside + 2 * frameWidth()};
}

void OwnerDrawListBox::selectItemQuietly(int index) {
  if (index < 0 || index >= itemCount()) return;
  programChange_ = true;
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  programChange_ = false;
}

void OwnerDrawListBox::focusInEvent(QFocusEvent* event) {
  // As in the reading list: Qt would make the first word current on the
  // focus, and the first Down would pass over it.
  const bool hadCurrent = currentIndex().isValid();
  QListWidget::focusInEvent(event);
  if (!hadCurrent && currentIndex().isValid()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

void OwnerDrawListBox::keyPressEvent(QKeyEvent* event) {
  // The list's own copy takes the current item, which need not be the
  // selected one.
  if (event->matches(QKeySequence::Copy)) {
    if (const int index = selectedIndex(); index >= 0)
      QGuiApplication::clipboard()->setText(item(index)->text());
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void OwnerDrawListBox::keyReleaseEvent(QKeyEvent* event) {
  int key = event->key();
  // X11 and Wayland send a release before every repeated press; the original
  // window system sent one release at the end.
  if (onKeyUp && !event->isAutoRepeat()) onKeyUp(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  QListWidget::keyReleaseEvent(event);
}

}  // namespace yomiku::platform
