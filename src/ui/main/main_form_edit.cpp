// The editing commands and the search for suspicious entries. Each command
// keeps three copies in step: the entry line in dictList, the selected row's
// words and the word list's items. They knowingly differ in two ways until
// the row is shown again: an entry line stored through JoinWords loses the
// blanks at its ends, and with a word twice in one entry the word list
// changes the item that was selected while the line and the row's words
// change the first occurrence. Each change is kept as one step of the undo
// history (main_form_undo.cpp).
#include <QLineEdit>
#include <algorithm>
#include <utility>

#include "dictionary/add_reading.h"
#include "dictionary/anomaly_scan.h"
#include "dictionary/blank_edge.h"
#include "dictionary/entry_words.h"
#include "dictionary/reading_order.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::dictionary::EditStep;
using yomiku::dictionary::ReadingOf;

namespace {

std::string bracketed(std::string_view text, std::string_view rest) {
  std::string line = "[";
  line += text;
  line += ']';
  line += rest;
  return line;
}

// The edit box's text as Shift_JIS; nothing, with a line in the debug pane,
// when it holds a character that Shift_JIS cannot hold (a "?" in its place
// would go into the dictionary) or, pasted, one that would split the entry.
std::optional<std::string> typedText(TmainForm& form, const QLineEdit* edit) {
  std::optional<std::string> text = yomiku::platform::FromQString(edit->text());
  if (!text) {
    form.DebugOut(u8"Shift_JISにない文字が入っているので受け付けません"_sjis);
  } else if (yomiku::dictionary::HoldsFieldBreak(*text)) {
    form.DebugOut(u8"タブ・改行・NULが入っているので受け付けません"_sjis);
    text.reset();
  } else if (!yomiku::dictionary::CodeCanHold(*text, form.charCode, *form.charTable)) {
    // The save would write such a character as "?" and say it succeeded.
    form.DebugOut(u8"辞書の文字コードで表せない文字が入っているので受け付けません"_sjis);
    text.reset();
  }
  return text;
}

// The entry of the selected row (row >= 0); nothing, with a line, when the
// row has no entry behind it, as happens when rows of an earlier dictionary
// stay on screen over an empty entry list.
std::optional<std::int32_t> entryOfRow(TmainForm& form, int row) {
  const std::string& caption = form.wordsYomiListView->caption(row);
  const std::int32_t e = form.FindYomiIndex(caption);
  if (e < 0 || ReadingOf(form.dictList->line(e)) != caption) {
    form.DebugOut(bracketed(caption, u8"は辞書に見つからないので何もしません"_sjis));
    return std::nullopt;
  }
  return e;
}

// The original window system reported Shift, Ctrl and Alt; the keypad flag
// that Qt adds to a keypad Delete is no modifier the user holds.
bool exactlyCtrl(Qt::KeyboardModifiers shift) {
  return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
         Qt::ControlModifier;
}

bool confirmDeletion(TmainForm& form, std::string_view name, Qt::KeyboardModifiers shift) {
  if (exactlyCtrl(shift)) return true;
  form.services.beepQuestion();
  return form.services.confirm(
      &form, yomiku::platform::ToQString(bracketed(name, u8"を消しますか？"_sjis)));
}

// Selects the row that shows entry e after ShowPage. The row is found by its
// place on the page, not by its caption: captions are matched without regard
// to letter case, which would pick "ABC" for the entry "abc".
void selectRowOfEntry(TmainForm& form, std::int32_t e) {
  const std::int32_t row = e - form.topIndex;
  if (row >= 0 && row < form.wordsYomiListView->rows()) form.wordsYomiListView->selectOnly(row);
}

struct WordChoice {
  int item;  // in the word list
  int row;   // in the reading list
};

// The selected word and the selected reading; nothing when no word is
// selected, and nothing with a line when no reading is.
std::optional<WordChoice> selectedWord(TmainForm& form) {
  const int item = form.wordsListBox->selectedIndex();
  if (item < 0) return std::nullopt;
  const int row = form.wordsYomiListView->selectedRow();
  if (row < 0) {
    form.DebugOut(u8"何も選ばれてません"_sjis);
    return std::nullopt;
  }
  return WordChoice{item, row};
}

void logWordMissing(TmainForm& form, std::string_view word) {
  form.DebugOut(bracketed(word, u8"は項目の中に見つからないので何もしません"_sjis));
}

}  // namespace

void TmainForm::addYomiWordButtonClick() {
  if (addYomiWordEdit->text().isEmpty()) return;
  const std::optional<std::string> text = typedText(*this, addYomiWordEdit);
  if (!text) return;
  if (yomiku::dictionary::ContainsBlank(*text)) {
    DebugOut(u8"言葉に空白が含まれています"_sjis);
    return;
  }
  if (const std::int32_t e = FindYomiIndex(*text); e >= 0) {
    const std::string found(ReadingOf(dictList->line(e)));
    DebugOut(*text + " : " + found);
    if (found == *text) {
      DebugOut(*text + std::string(u8"は既に登録されているようです"_sjis));
      return;
    }
  }
  const PageView before = CapturePageView();
  EditStep step = yomiku::dictionary::AddingReading(*dictList, *text);
  step.apply(*dictList);
  const std::int32_t added = step.change(0).index;
  topIndex = added;
  ShowPage();
  selectRowOfEntry(*this, added);
  RecordEdit(u8"読みの登録"_sjis, std::move(step), before);
  addYomiWordEdit->clear();
  addYomiWordEdit->setFocus();
}

void TmainForm::registWordButtonClick() {
  const int row = wordsYomiListView->selectedRow();
  if (row < 0) {
    DebugOut(u8"何も選ばれてません"_sjis);
    return;
  }
  if (registEdit->text().isEmpty()) {
    DebugOut(u8"何も入ってないよ"_sjis);
    return;
  }
  const std::optional<std::string> text = typedText(*this, registEdit);
  if (!text) return;
  if (yomiku::dictionary::IsBlankEdged(*text)) {
    DebugOut(u8"空白で始まってるか終わっています"_sjis);
    return;
  }
  const std::vector<std::string>& items = wordsListBox->items();
  if (std::find(items.begin(), items.end(), *text) != items.end()) {
    DebugOut(u8"同じものが登録されています"_sjis);
    return;
  }
  const std::optional<std::int32_t> e = entryOfRow(*this, row);
  if (!e) return;

  const PageView before = CapturePageView();
  wordsListBox->appendItem(*text);
  std::vector<std::string>& words = wordsYomiListView->words(row);
  words.push_back(*text);
  EditStep step =
      EditStep::Replacing(*dictList, *e, wordsYomiListView->caption(row) + '\t' + JoinWords(words));
  step.apply(*dictList);
  RecordEdit(u8"単語の登録"_sjis, std::move(step), before);
  registEdit->clear();
  registEdit->setFocus();
}

void TmainForm::fixWordsButtonClick() {
  const std::optional<WordChoice> choice = selectedWord(*this);
  if (!choice) return;
  const auto [item, row] = *choice;
  // Nothing else is asked of the new text: an empty or blank-edged word is
  // the user's to store, and the anomaly search finds it again.
  const std::optional<std::string> replacement = typedText(*this, fixWordsEdit);
  if (!replacement) return;
  const std::optional<std::int32_t> e = entryOfRow(*this, row);
  if (!e) return;
  const std::string old = wordsListBox->itemText(item);
  const std::optional<std::string> line =
      yomiku::dictionary::ReplaceWord(dictList->line(*e), old, *replacement);
  if (!line) {
    logWordMissing(*this, old);
    return;
  }

  const PageView before = CapturePageView();
  EditStep step = EditStep::Replacing(*dictList, *e, *line);
  step.apply(*dictList);
  std::vector<std::string>& words = wordsYomiListView->words(row);
  if (auto it = std::find(words.begin(), words.end(), old); it != words.end()) *it = *replacement;
  wordsListBox->setItemText(item, *replacement);
  RecordEdit(u8"単語の修正"_sjis, std::move(step), before);
}

void TmainForm::wordsListBoxKeyUp(int& key, Qt::KeyboardModifiers shift) {
  if (key != Qt::Key_Delete) return;
  const std::optional<WordChoice> choice = selectedWord(*this);
  if (!choice) return;
  const auto [item, row] = *choice;
  const std::optional<std::int32_t> e = entryOfRow(*this, row);
  if (!e) return;
  const std::string word = wordsListBox->itemText(item);
  // Found before asking: a question whose Yes could do nothing is not asked.
  const std::optional<std::string> line = yomiku::dictionary::DeleteWord(dictList->line(*e), word);
  if (!line) {
    logWordMissing(*this, word);
    return;
  }
  if (!confirmDeletion(*this, word, shift)) return;

  const PageView before = CapturePageView();
  EditStep step = EditStep::Replacing(*dictList, *e, *line);
  step.apply(*dictList);
  std::vector<std::string>& words = wordsYomiListView->words(row);
  if (auto it = std::find(words.begin(), words.end(), word); it != words.end()) words.erase(it);
  wordsListBox->removeItem(item);
  if (wordsListBox->itemCount() > 0) {
    wordsListBox->selectItemQuietly(std::min(item, wordsListBox->itemCount() - 1));
  }
  RecordEdit(u8"単語の削除"_sjis, std::move(step), before);
}

void TmainForm::DeleteSelectedReading(int&, Qt::KeyboardModifiers shift) {
  const int row = wordsYomiListView->selectedRow();
  if (row < 0) return;
  const std::optional<std::int32_t> e = entryOfRow(*this, row);
  if (!e) return;
  if (!confirmDeletion(*this, wordsYomiListView->caption(row), shift)) return;

  const PageView before = CapturePageView();
  EditStep step = EditStep::Removing(*dictList, *e);
  step.apply(*dictList);
  // The page keeps its other rows, each still showing dictList[topIndex + i].
  wordsYomiListView->deleteSelectedRow();
  if (const int rows = wordsYomiListView->rows(); rows > 0) {
    wordsYomiListView->selectOnly(std::min(row, rows - 1));
  }
  RecordEdit(u8"読みの削除"_sjis, std::move(step), before);
}

void TmainForm::searchNextErrorMenuItemClick() {
  if (dictList->empty()) return;
  std::int32_t start;
  if (const int row = wordsYomiListView->selectedRow(); row >= 0) {
    const std::optional<std::int32_t> e = entryOfRow(*this, row);
    if (!e) return;
    start = *e + 1;
  } else if (wordsYomiListView->rows() > 0) {
    // Not -1: the list is not empty.
    start = FindYomiIndex(wordsYomiListView->caption(0));
  } else {
    // Every row of the page deleted: go on from where the page stood.
    start = std::max(topIndex, 0);
  }
  if (start >= dictList->count()) {
    DebugOut(u8"最後まで検索したかも"_sjis);
    return;
  }
  DebugOut(u8"おかしなところを探してみます…"_sjis);
  const std::int32_t found = yomiku::dictionary::FindNextAnomaly(*dictList, start);
  if (found < 0) {
    DebugOut(u8"最後まで検索したかも"_sjis);
    return;
  }
  const std::string reading(ReadingOf(dictList->line(found)));
  // The entry's own index rather than a lookup of its reading, so that the
  // next use goes on after it whatever other entries look like.
  topIndex = found;
  ShowPage();
  DebugOut(reading + std::string(u8"に異常あり"_sjis));
  selectRowOfEntry(*this, found);
}
