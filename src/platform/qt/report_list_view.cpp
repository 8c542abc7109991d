#include "platform/qt/report_list_view.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::platform {

using namespace yomiku::literals;

ReportListView::ReportListView(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(1);
  setHorizontalHeaderItem(0, new QTableWidgetItem(ToQString(u8"読み"_sjis)));
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setColumnWidth(0, 250);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTabKeyNavigation(false);
  // The selection stays visible, in the same colours, when the list loses
  // the focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  updateRowHeight();
  connect(this, &QTableWidget::itemSelectionChanged, this, &ReportListView::selectItem);
}

void ReportListView::addRow(std::string_view caption, std::vector<std::string> words) {
  const int row = rows();
  captions_.emplace_back(caption);
  words_.push_back(std::move(words));
  setRowCount(row + 1);
  auto* item = new QTableWidgetItem(ToQString(caption));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  setItem(row, 0, item);
}

void ReportListView::clearRows() {
  // Dropping the rows drops the selection too, which the view reports.
  setRowCount(0);
  captions_.clear();
  words_.clear();
}

int ReportListView::selectedRow() const {
  const QModelIndexList selected = selectionModel()->selectedRows();
  if (selected.isEmpty()) return -1;
  int first = selected.constFirst().row();
  for (const QModelIndex& index : selected) first = std::min(first, index.row());
  return first;
}

int ReportListView::focusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

int ReportListView::findCaption(std::string_view text) const {
  const QString wanted = ToQString(text);
  for (int row = 0; row < rows(); ++row) {
    if (QString::compare(item(row, 0)->text(), wanted, Qt::CaseInsensitive) == 0) return row;
  }
  return -1;
}

void ReportListView::selectOnly(int row) {
  // The keyboard goes on from the row the program chose: with the focus left
  // behind, the next Down would jump back to row 0 (or wherever the focus was
  // on an older page) instead of the row below the selection.
  focusAndSelect(row);
}

void ReportListView::reveal(int row) {
  // The row a search, the anomaly search or a key chose is brought into view,
  // also when the window is too short for the whole page. The scroll range of
  // a page just filled is only laid out later, so it is brought up to date
  // first.
  updateGeometries();
  scrollTo(model()->index(row, 0));
}

void ReportListView::focusAndSelect(int row) {
  if (row < 0 || row >= rows()) return;
  selectionModel()->setCurrentIndex(
      model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  reveal(row);
}

void ReportListView::clearSelectionOnly() {
  selectionModel()->clearSelection();
}

void ReportListView::deleteSelectedRow() {
  const int row = selectedRow();
  if (row < 0) return;
  // Removing the focused row moves the focus and the selection on to the
  // next row while the row is still in the model; whoever hears that change
  // must still find the row's caption and words in their old places.
  removeRow(row);
  captions_.erase(captions_.begin() + row);
  words_.erase(words_.begin() + row);
}

void ReportListView::beginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void ReportListView::endUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0) setUpdatesEnabled(true);
}

void ReportListView::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (onKeyDown) onKeyDown(key, event->modifiers());
  if (key == 0) {
    event->accept();
    return;
  }
  // The view's own copy takes the current row, which need not be the
  // selected one.
  if (event->matches(QKeySequence::Copy)) {
    if (const int row = selectedRow(); row >= 0)
      QGuiApplication::clipboard()->setText(item(row, 0)->text());
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

QModelIndex ReportListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  // Ctrl is what makes a table's Home and End leave the row.
  if (cursorAction == MoveHome || cursorAction == MoveEnd) modifiers = Qt::ControlModifier;
  return QTableWidget::moveCursor(cursorAction, modifiers);
}

void ReportListView::focusInEvent(QFocusEvent* event) {
  // Qt makes the first row current when the list gets the focus without one,
  // so the first Down would select row 1 and row 0 could never be reached by
  // the keyboard. Without a current row Down starts at row 0.
  const bool hadCurrent = currentIndex().isValid();
  QTableWidget::focusInEvent(event);
  if (!hadCurrent && currentIndex().isValid()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

QSize ReportListView::minimumSizeHint() const {
  // The column is wider than a narrow list, so its horizontal scroll bar
  // takes room too.
  const int rowsHeight = std::max(2 * verticalHeader()->defaultSectionSize(),
                                  verticalScrollBar()->minimumSizeHint().height());
  const int inside = horizontalHeader()->sizeHint().height() + rowsHeight +
                     horizontalScrollBar()->sizeHint().height();
  return {QTableWidget::minimumSizeHint().width(), inside + 2 * frameWidth()};
}

void ReportListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    updateRowHeight();
    updateGeometry();  // the rows and the header, so the minimum, follow the font
  }
  QTableWidget::changeEvent(event);
}

void ReportListView::updateRowHeight() {
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setMinimumSectionSize(1);
}

}  // namespace yomiku::platform
