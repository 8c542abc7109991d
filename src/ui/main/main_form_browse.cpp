// The page view: a page of readings from topIndex, the paging buttons and
// keys, the search, and the word list that follows the selected row.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "jconvert/sjis_literal.h"
#include "platform/qt/key_up_filter.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::platform::FromQString;
using yomiku::platform::ToQString;

namespace {

// Paging on an empty list leaves topIndex unclamped; many clicks must not
// overflow it.
std::int32_t movedBy(std::int32_t index, std::int32_t delta) {
  // The sum is taken in 64 bits, where two 32-bit values cannot overflow, then held to the 32-bit
  // range: the largest index moved by 20 stays the largest.
  const std::int64_t moved = std::int64_t{index} + delta;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      moved, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Repainting resumes however the filling ends.
class UpdatesSuspended {
 public:
  explicit UpdatesSuspended(yomiku::platform::ReportListView* view) : view_(view) {
    view_->beginUpdate();
  }
  ~UpdatesSuspended() { view_->endUpdate(); }
  // A copy would call endUpdate a second time for the one beginUpdate.
  UpdatesSuspended(const UpdatesSuspended&) = delete;
  UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

 private:
  yomiku::platform::ReportListView* view_;
};

}  // namespace

// Callers may set topIndex to any value first, as it is brought into range here. An empty list
// returns before that, leaving topIndex and the rows as they were.
void TmainForm::ShowPage() {
  if (dictList->empty()) {
    DebugOut(u8"調べられてないか、辞書が読み込まれてないので調べない"_sjis);
    return;
  }
  const std::int32_t n = dictList->count();
  // The upper bound goes first, as it is negative for a list shorter than a page: 5 entries with
  // 20 a page give -15, which the next line raises to 0. With 95 entries, 90 becomes 75, so the
  // last page is full.
  if (topIndex > movedBy(n, -countPerPage)) topIndex = movedBy(n, -countPerPage);
  if (topIndex < 0) topIndex = 0;
  const std::int32_t end = std::min(movedBy(topIndex, countPerPage), n);

  UpdatesSuspended suspended(wordsYomiListView);
  wordsYomiListView->clearRows();
  std::vector<std::string> fields;
  for (std::int32_t i = topIndex; i < end; ++i) {
    fields.clear();
    SplitEntry(fields, dictList->line(i));
    std::string reading = fields.empty() ? std::string() : std::move(fields.front());
    std::vector<std::string> words;
    if (fields.size() > 1) {
      words.assign(std::make_move_iterator(fields.begin() + 1),
                   std::make_move_iterator(fields.end()));
    } else {
      DebugOut("[" + reading + std::string(u8"]はアイテムがない"_sjis));
    }
    // An entry without words gets its row too, so that row plus topIndex is always the entry's
    // index.
    wordsYomiListView->addRow(reading, std::move(words));
  }
}

void TmainForm::ShowPrevButtonClick() {
  topIndex = movedBy(topIndex, -countPerPage);
  ShowPage();
}

void TmainForm::ShowNextButtonClick() {
  topIndex = movedBy(topIndex, countPerPage);
  ShowPage();
}

void TmainForm::searchWordButtonClick() {
  const QString typed = searchEdit->text();
  if (typed.isEmpty()) return;
  const std::optional<std::string> text = FromQString(typed);
  if (!text) {
    DebugOut(u8"Shift_JISにない文字が入っているので受け付けません"_sjis);
    return;
  }
  const std::int32_t e = FindYomiIndex(*text);
  if (e < 0) {
    DebugOut(u8"調べられてないか、辞書が読み込まれてない"_sjis);
    return;
  }
  topIndex = e;
  // Near the end of the list ShowPage lowers topIndex: with 100 entries and 20 a page, entry 95
  // lands on row 15. The row is therefore looked up by its reading, not taken to be the first.
  ShowPage();
  // No matching row on the page selects nothing.
  wordsYomiListView->selectOnly(wordsYomiListView->findCaption(*text));
}

void TmainForm::searchEditKeyUp(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) searchWordButton->click();
}

void TmainForm::wordsYomiListViewSelectItem() {
  const int row = wordsYomiListView->selectedRow();
  // With no row selected, the word list and the caption keep what they show.
  if (row < 0) return;
  wordsListBox->setItems(wordsYomiListView->words(row));
  yomiCaptionPanel->setText(ToQString(wordsYomiListView->caption(row)));
}

void TmainForm::wordsListBoxClick() {
  const int index = wordsListBox->selectedIndex();
  if (index < 0) return;
  fixWordsEdit->setText(ToQString(wordsListBox->itemText(index)));
}

void TmainForm::focusRowOfPage(int row) {
  // A page built with a smaller page size than the one the key came from may
  // lack the row; its last row is the nearest.
  const int last = wordsYomiListView->rows() - 1;
  // std::clamp needs its upper bound to be no less than its lower one, which an empty page would
  // break.
  if (last < 0) return;
  wordsYomiListView->focusAndSelect(std::clamp(row, 0, last));
}

void TmainForm::wordsYomiListViewKeyDown(int& key, Qt::KeyboardModifiers shift) {
  // The row is read before any paging, since ShowPage clears the rows and the selection with them.
  const int r = wordsYomiListView->selectedRow();
  if (r < 0) return;
  const std::int32_t p = countPerPage;
  switch (key) {
    case Qt::Key_Delete:
      DeleteSelectedReading(key, shift);
      return;
    // These four go on to the list view afterwards, which leaves the
    // selection where they put it.
    case Qt::Key_PageUp:
      if (r != 0) return;
      ShowPrevButtonClick();
      focusRowOfPage(0);
      return;
    case Qt::Key_PageDown:
      // On a page with fewer rows than p, the last row is not p - 1, so the key is left to the
      // list view.
      if (r != p - 1) return;
      ShowNextButtonClick();
      focusRowOfPage(p - 1);
      return;
    case Qt::Key_Left:
      ShowPrevButtonClick();
      focusRowOfPage(r);
      return;
    case Qt::Key_Right:
      ShowNextButtonClick();
      focusRowOfPage(r);
      return;
    case Qt::Key_Up: {
      if (r != 0) return;
      // The entry's index is found while its row still exists; paging replaces the rows.
      const std::int32_t e = FindYomiIndex(wordsYomiListView->caption(r));
      if (e < 0) return;
      ShowPrevButtonClick();
      if (e == 0) {
        focusRowOfPage(0);
      } else {
        // The entry above, with p = 20: from e = 40 the page starts at 20 and entry 39 is row 19;
        // from e = 5 the page stops at 0 and entry 4 is row 4.
        focusRowOfPage(e >= p ? p - 1 : e - 1);
      }
      // The move is complete, so the list view must not act on the key and move the selection once
      // more.
      key = 0;
      return;
    }
    case Qt::Key_Down: {
      if (r != p - 1) return;
      const std::int32_t e = FindYomiIndex(wordsYomiListView->caption(r));
      if (e < 0) return;
      const std::int32_t n = dictList->count();
      ShowNextButtonClick();
      if (e == n - 1) {
        focusRowOfPage(p - 1);
      } else {
        // The entry below, with n = 100 and p = 20: from e = 39 a full page follows and entry 40
        // is row 0; from e = 89 the page stops at 80 and entry 90 is row 10.
        focusRowOfPage(e < n - p ? 0 : e + 1 - (n - p));
      }
      key = 0;
      return;
    }
    default:
      return;
  }
}

void TmainForm::installSearchEditKeyUp() {
  yomiku::platform::OnKeyUp(searchEdit, [this](int& key, Qt::KeyboardModifiers shift) {
    guarded([&] { searchEditKeyUp(key, shift); });
  });
}
