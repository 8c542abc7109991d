// The report-style list view of the reading list: one column of captions,
// each row carrying its words as data. Whole rows are selected, one at a time;
// the focused row and the selected row are kept apart, as the original control
// did. Captions and words are Shift_JIS bytes, kept exactly as given.
#pragma once

#include <QTableWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::platform {

class ReportListView : public QTableWidget {
  Q_OBJECT

 public:
  explicit ReportListView(QWidget* parent = nullptr);

  void addRow(std::string_view caption, std::vector<std::string> words);
  void clearRows();
  int rows() const { return static_cast<int>(captions_.size()); }
  const std::string& caption(int row) const { return captions_.at(static_cast<std::size_t>(row)); }
  const std::vector<std::string>& words(int row) const {
    return words_.at(static_cast<std::size_t>(row));
  }
  std::vector<std::string>& words(int row) { return words_.at(static_cast<std::size_t>(row)); }

  // The selected row, -1 for none.
  int selectedRow() const;
  int focusedRow() const;
  // The first row whose caption equals text, letter case ignored (compared as
  // text, so full-width Latin letters fold too); -1 for none.
  int findCaption(std::string_view text) const;
  // The row gets the selected state and the keyboard goes on from it.
  void selectOnly(int row);
  // The row gets both states.
  void focusAndSelect(int row);
  void clearSelectionOnly();
  void deleteSelectedRow();

  void setGridLines(bool on) { setShowGrid(on); }
  bool gridLines() const { return showGrid(); }

  // Room for the column's header, two rows and the scroll bar's buttons.
  QSize minimumSizeHint() const override;

  // Suspends and resumes repainting.
  void beginUpdate();
  void endUpdate();

  // Called before the view handles a key; setting key to 0 keeps the key
  // from the view's own handling. Ctrl+C then copies the selected reading.
  std::function<void(int& key, Qt::KeyboardModifiers modifiers)> onKeyDown;

 signals:
  // A row's selected state changed, by the user or by the program.
  void selectItem();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and the last row, as in a list; a table
  // would stay in the row, which is its only column.
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateRowHeight();
  void reveal(int row);

  std::vector<std::string> captions_;
  std::vector<std::vector<std::string>> words_;
  int updateDepth_ = 0;
};

}  // namespace yomiku::platform
