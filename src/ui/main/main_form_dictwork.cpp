// Dictionary work beyond editing: finding a word whose reading one does not
// know, taking in another dictionary (a migemo-dict or an SKK one) and
// stepping through what cmigemo would misread. Each handler is a few lines
// over the dictionary core, which yomiku-dict uses too, so that the window
// and the command line give the same bytes.
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dictionary/cmigemo_check.h"
#include "dictionary/edit_step.h"
#include "dictionary/entry_words.h"
#include "dictionary/file_format.h"
#include "dictionary/loadable_text.h"
#include "dictionary/merge_entries.h"
#include "dictionary/read_entries.h"
#include "dictionary/reading_order.h"
#include "dictionary/table_transfer.h"
#include "dictionary/unicode_text.h"
#include "dictionary/word_match.h"
#include "dictionary/word_search.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
namespace dict = yomiku::dictionary;
using yomiku::platform::ToQString;

namespace {

// A merge that inserts many lines is undone and made again by swapping the
// whole list: each insertion of a step moves the rest of the table of lines,
// which makes a step that adds a whole dictionary quadratic. Up to this many,
// the step of the lines it changed costs less memory than a second list.
constexpr std::size_t kMostInsertsForAStep = 256;

// An import, undone and made again: the lines it changed (a step) or, for a
// merge of many insertions, the whole list swapped, and the characters it
// gave codes to. Those go out of the table with the lines that use them, so
// that a later character gets the code it would have had and a save after
// the undo writes what it would have written without the import.
class ImportCommand : public QUndoCommand {
 public:
  ImportCommand(TmainForm& form, const QString& text, std::optional<dict::EditStep> step,
                dict::EntryList other, dict::CharTable::Addition characters, PageView before,
                PageView after)
      : QUndoCommand(text),
        form_(form),
        step_(std::move(step)),
        other_(std::move(other)),
        characters_(std::move(characters)),
        before_(std::move(before)),
        after_(std::move(after)) {}

  void undo() override {
    lines(false);
    form_.charTable->takeBack(characters_);
    form_.ShowPageView(before_);
  }
  void redo() override {
    // The stack makes a command as it is pushed; the merge is made by then.
    if (std::exchange(made_, false)) return;
    form_.charTable->makeAgain(characters_);
    lines(true);
    form_.ShowPageView(after_);
  }

 private:
  void lines(bool make) {
    if (!step_) {
      std::swap(*form_.dictList, other_);
    } else if (make) {
      step_->apply(*form_.dictList);
    } else {
      step_->revert(*form_.dictList);
    }
  }

  TmainForm& form_;
  const std::optional<dict::EditStep> step_;
  dict::EntryList other_;
  const dict::CharTable::Addition characters_;
  const PageView before_;
  const PageView after_;
  bool made_ = true;
};

// The step that turns base into merged, from the merge's changes: a line
// replaced, or inserted where merged has it. Nothing when there are too many
// insertions or the lines do not line up one to one (a base with a reading
// on two lines, whose second line the merge leaves out).
std::optional<dict::EditStep> StepOfMerge(const dict::EntryList& base,
                                          const dict::MergeResult& merged) {
  std::size_t inserts = 0;
  for (const dict::MergeChange& change : merged.changes) inserts += change.baseIndex < 0 ? 1 : 0;
  if (inserts > kMostInsertsForAStep ||
      merged.entries.count() != base.count() + static_cast<std::int32_t>(inserts)) {
    return std::nullopt;
  }
  dict::EditStep step;
  std::int32_t inserted = 0;
  for (const dict::MergeChange& change : merged.changes) {
    const std::string_view after = merged.entries.line(change.index);
    if (change.baseIndex < 0) {
      step.insert(change.index, after);
      ++inserted;
    } else {
      // The base line must stand where the insertions before it put it.
      if (change.baseIndex + inserted != change.index) return std::nullopt;
      step.replace(change.index, base.line(change.baseIndex), after);
    }
  }
  return step;
}

bool SameLines(const dict::EntryList& a, const dict::EntryList& b) {
  if (a.count() != b.count()) return false;
  for (std::int32_t i = 0; i < a.count(); ++i) {
    if (a.line(i) != b.line(i)) return false;
  }
  return true;
}

// Where a search goes on from: the entry after the selected row's, or the
// page's first entry when no row is selected.
std::int32_t StartEntry(const TmainForm& form) {
  const int row = form.wordsYomiListView->selectedRow();
  const std::int64_t e =
      std::int64_t{std::max(form.topIndex, 0)} + (row >= 0 ? std::int64_t{row} + 1 : 0);
  return static_cast<std::int32_t>(std::min<std::int64_t>(e, form.dictList->count()));
}

// Shows entry e on its page and selects its row, which shows its words.
void ShowEntry(TmainForm& form, std::int32_t e) {
  form.topIndex = e;
  form.ShowPage();
  const std::int32_t row = e - form.topIndex;
  if (row >= 0 && row < form.wordsYomiListView->rows()) form.wordsYomiListView->selectOnly(row);
}

// The first entry from start on with a word that holds text as characters:
// the fast byte search finds the candidates, of which those whose only match
// lies inside a character are passed over.
std::optional<dict::WordHit> FindWordAsCharacters(const dict::EntryList& list, std::int32_t start,
                                                  std::string_view text) {
  while (std::optional<dict::WordHit> hit = dict::FindWordContaining(list, start, text)) {
    const std::int32_t word = dict::WordHoldingText(list.line(hit->index), text);
    if (word >= 0) return dict::WordHit{hit->index, word};
    start = hit->index + 1;
  }
  return std::nullopt;
}

// The index of the entry whose reading is exactly reading, -1 for none.
std::int32_t IndexOfReading(TmainForm& form, const std::string& reading) {
  const dict::EntryList& list = *form.dictList;
  std::int32_t e = dict::FindYomiIndex(list, reading, nullptr);
  // The order may put readings that differ only in letter case side by side.
  for (const std::int32_t end = std::min(list.count(), e + 16); e >= 0 && e < end; ++e) {
    if (dict::ReadingOf(list.line(e)) == reading) return e;
  }
  return -1;
}

// After a merge, the page shows the entries it showed before from the same
// top entry, and the selected entry stays selected: lines the merge put in
// before them would otherwise shift another entry under the selection.
void ShowSameEntries(TmainForm& form, const PageView& before, const std::string& topReading,
                     const std::string& selectedReading) {
  std::int32_t top = topReading.empty() ? -1 : IndexOfReading(form, topReading);
  if (top < 0) top = before.top;
  const std::int32_t selected =
      before.row >= 0 ? IndexOfReading(form, selectedReading) : std::int32_t{-1};
  if (selected >= 0 && (selected < top || selected - top >= form.countPerPage)) {
    top = std::max(selected - before.row, 0);
  }
  form.topIndex = top;
  form.ShowPage();
  const std::int32_t row = selected - form.topIndex;
  if (selected >= 0 && row >= 0 && row < form.wordsYomiListView->rows()) {
    form.wordsYomiListView->selectOnly(row);
    // The base's words come first in a merged line.
    form.wordsListBox->selectItemQuietly(before.item);
  } else {
    // Words shown without a selected row may be an entry's that the merge
    // gave more.
    form.wordsYomiListView->clearSelectionOnly();
    form.wordsListBox->setItems({});
    form.yomiCaptionPanel->clear();
  }
}

// The problems of the file the save would write now, by the save settings
// as they stand: its byte-order mark and its line breaks.
std::vector<dict::Problem> SaveFormProblems(const TmainForm& form) {
  dict::FileFormat file = form.fileFormat;
  file.charCode = form.charCode;
  file.returnCode = form.returnCode;
  const dict::FileFormat saved = dict::SaveFormat(
      file, configForm != nullptr ? configForm->CharCodeComboBox->currentIndex() : 0,
      configForm != nullptr ? configForm->ReturnCodeComboBox->currentIndex() : 0);
  std::vector<dict::Problem> problems;
  if (saved.charCode == yomiku::jconvert::ccUtf8 && saved.bom) {
    problems.push_back(dict::Problem::ByteOrderMark);
  }
  if (saved.returnCode == yomiku::jconvert::rcCrLf) problems.push_back(dict::Problem::CrLfBreaks);
  if (saved.returnCode == yomiku::jconvert::rcCr) problems.push_back(dict::Problem::CrBreaks);
  return problems;
}

std::string bracketed(std::string_view text, std::string_view rest) {
  return "[" + std::string(text) + "]" + std::string(rest);
}

}  // namespace

void TmainForm::buildDictWorkMenu() {
  const auto action = [this](std::string_view caption, const char* name) {
    auto* a = new QAction(ToQString(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  ImportMenuItem = action(u8"辞書を取り込む(&M)..."_sjis, "ImportMenuItem");
  FileMenu->insertAction(SaveMenuItem, ImportMenuItem);

  FindWordMenuItem = action(u8"単語を探す(&W)..."_sjis, "FindWordMenuItem");
  FindWordMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNextWordMenuItem = action(u8"次の単語を探す(&N)"_sjis, "FindNextWordMenuItem");
  FindNextWordMenuItem->setShortcut(QKeySequence(Qt::Key_F3));
  CheckDictionaryMenuItem = action(u8"辞書の検査(&K)"_sjis, "CheckDictionaryMenuItem");
  ToolMenu->insertActions(showDebugWindowMenuItem,
                          {FindWordMenuItem, FindNextWordMenuItem, CheckDictionaryMenuItem});

  const auto on = [this](QAction* item, void (TmainForm::*handler)()) {
    connect(item, &QAction::triggered, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  on(ImportMenuItem, &TmainForm::ImportMenuItemClick);
  on(FindWordMenuItem, &TmainForm::FindWordMenuItemClick);
  on(FindNextWordMenuItem, &TmainForm::FindNextWordMenuItemClick);
  on(CheckDictionaryMenuItem, &TmainForm::CheckDictionaryMenuItemClick);
}

void TmainForm::FindWordMenuItemClick() {
  const std::optional<QString> typed =
      services.askText(this, ToQString(u8"単語を探す"_sjis),
                       ToQString(u8"単語に含まれる文字列:"_sjis), ToQString(wordSearchText));
  if (!typed || typed->isEmpty()) return;
  const std::optional<std::string> text = yomiku::platform::FromQString(*typed);
  if (!text) {
    DebugOut(u8"辞書にない文字が入っているので探せません"_sjis);
    return;
  }
  if (dict::HoldsFieldBreak(*text)) {
    // A TAB would match across two words.
    DebugOut(u8"タブ・改行・NULが入っているので探せません"_sjis);
    return;
  }
  wordSearchText = *text;
  wordSearchFromTop = false;
  FindNextWordMenuItemClick();
}

void TmainForm::FindNextWordMenuItemClick() {
  if (wordSearchText.empty()) {
    FindWordMenuItemClick();
    return;
  }
  if (dictList->empty()) return;
  const std::int32_t start = std::exchange(wordSearchFromTop, false) ? 0 : StartEntry(*this);
  const std::optional<dict::WordHit> hit = FindWordAsCharacters(*dictList, start, wordSearchText);
  if (!hit) {
    if (start == 0) {
      DebugOut(bracketed(wordSearchText, u8"を含む単語は辞書にありません"_sjis));
      return;
    }
    DebugOut(
        bracketed(wordSearchText, u8"は最後まで見つかりませんでした。次は先頭から探します"_sjis));
    wordSearchFromTop = true;
    return;
  }
  ShowEntry(*this, hit->index);
  selectWordAsClicked(hit->word);
}

void TmainForm::selectWordAsClicked(int word) {
  if (word < 0 || word >= wordsListBox->itemCount()) return;
  wordsListBox->selectItemQuietly(word);
  fixWordsEdit->setText(ToQString(wordsListBox->itemText(word)));
}

void TmainForm::ImportMenuItemClick() {
  const std::optional<std::filesystem::path> file = services.openImportFile(this);
  if (!file) return;
  const std::string shown = yomiku::platform::PathForMessage(*file);
  const QString working = ToQString(u8"辞書を取り込んでいます"_sjis);
  yomiku::platform::TextBuffer bytes;
  {
    const yomiku::platform::BusyCursor busy(services);
    services.runLongWork(this, working, [&] { bytes = yomiku::platform::ReadWholeFile(*file); });
  }
  // The question is asked with the usual cursor.
  if (const dict::LoadableText text = dict::FindLoadableText(bytes);
      text.refusal == dict::LoadableText::Refusal::None && text.notLoaded > 0 &&
      !services.confirm(this, ToQString(dict::NotLoadedMessage(text) +
                                        std::string(u8"\n取り込みますか？"_sjis)))) {
    return;
  }
  const yomiku::platform::BusyCursor busy(services);

  // Everything is built apart from the list and its table, which change
  // only once the merge has been made whole.
  dict::ReadEntries other;
  dict::CharTable table = *charTable;
  dict::MergeResult merged;
  dict::FileFormat saved = fileFormat;
  saved.charCode = charCode;
  try {
    // One work, so that none of it holds up the window's painting.
    services.runLongWork(this, working, [&] {
      other = dict::ReadEntriesOf(std::move(bytes));
      // The other file's characters beyond Shift_JIS get this dictionary's
      // codes.
      dict::MoveIntoTable(other.entries, other.table, table);
      // Refused by the save's own rule, before the save would refuse the
      // whole dictionary: an emoji in a Shift_JIS or EUC-JP file.
      for (std::int32_t i = 0; i < other.entries.count(); ++i) {
        const std::string_view line = other.entries.line(i);
        const std::size_t unheld = dict::EncodeFileText(std::string(line), saved, table).unheldAt;
        if (unheld != dict::kNoPosition) {
          throw yomiku::platform::EConvertError(
              yomiku::platform::FormatMessage(u8"ファイル %s の読み"_sjis, shown) +
              bracketed(dict::ReadingOf(line), u8"の "_sjis) +
              dict::DescribeCharacter(line.substr(unheld), table) +
              std::string(u8" は辞書の文字コードで表せないので、何も取り込みませんでした"_sjis));
        }
      }
      merged = dict::MergeEntries(*dictList, {&other.entries});
    });
  } catch (const std::length_error&) {
    throw yomiku::platform::EConvertError(
        yomiku::platform::FormatMessage(u8"ファイル %s は大きすぎて取り込めません"_sjis, shown));
  } catch (const dict::CharTableFull& full) {
    throw yomiku::platform::EConvertError(dict::CharTableFullMessage(full, shown));
  } catch (const dict::RefusedFile& refused) {
    throw yomiku::platform::EConvertError(
        yomiku::platform::FormatMessage(u8"ファイル %s: "_sjis, shown) +
        std::string(refused.message()));
  }

  if (!merged.changes.empty()) {
    dict::CharTable::Addition characters = table.additionSince(*charTable);
    // In place: the widgets' conversion holds this table.
    *charTable = std::move(table);
    const PageView before = CapturePageView();
    const std::string topReading =
        wordsYomiListView->rows() > 0 ? wordsYomiListView->caption(0) : std::string();
    const std::string selectedReading =
        before.row >= 0 ? wordsYomiListView->caption(before.row) : std::string();
    std::optional<dict::EditStep> step = StepOfMerge(*dictList, merged);
    if (step) {
      step->apply(*dictList);
      // A base whose lines the merge put in another order is not what the
      // step made; the whole list is swapped instead.
      if (!SameLines(*dictList, merged.entries)) {
        step->revert(*dictList);
        step.reset();
      }
    }
    dict::EntryList previous;
    if (!step) previous = std::exchange(*dictList, std::move(merged.entries));
    ShowSameEntries(*this, before, topReading, selectedReading);
    undoStack->push(new ImportCommand(*this, ToQString(u8"辞書の取り込み"_sjis), std::move(step),
                                      std::move(previous), std::move(characters), before,
                                      CapturePageView()));
  }
  std::string report = (other.fromSkk ? std::string(u8"SKK辞書 "_sjis) : std::string()) + shown;
  report += u8" を取り込みました: 読み "_sjis;
  report += std::to_string(merged.readingsAdded);
  report += u8" 件、単語 "_sjis;
  report += std::to_string(merged.wordsAdded);
  report += u8" 語を追加"_sjis;
  if (merged.duplicatesDropped > 0) {
    report += u8"、二度あった単語 "_sjis;
    report += std::to_string(merged.duplicatesDropped);
    report += u8" 語を一つに"_sjis;
  }
  DebugOut(report);
}

void TmainForm::CheckDictionaryMenuItemClick() {
  if (dictList->empty()) return;
  const std::optional<dict::EntryProblem> found =
      dict::FindNextProblem(*dictList, StartEntry(*this));
  if (!found) {
    DebugOut(u8"最後まで検査しました"_sjis);
    // What the load took out of the file, which no entry shows.
    constexpr std::size_t kMostShown = 10;
    for (std::size_t i = 0; i < std::min(loadedFileProblems.size(), kMostShown); ++i) {
      DebugOut(dict::DescribeLoadedFileProblem(loadedFileProblems[i]));
    }
    if (loadedFileProblems.size() > kMostShown) {
      DebugOut(std::string(u8"[読み込んだファイル] ほかに "_sjis) +
               std::to_string(loadedFileProblems.size() - kMostShown) +
               std::string(u8" か所 (yomiku-dict check で全部を見られます)"_sjis));
    }
    // What cmigemo would misread in the whole file lies in the form the
    // save gives it, which no entry shows.
    for (const dict::Problem problem : SaveFormProblems(*this)) {
      DebugOut(std::string(u8"[保存の形式] "_sjis) + dict::DescribeProblem(problem, {}));
    }
    return;
  }
  const std::string reading(dict::ReadingOf(dictList->line(found->index)));
  ShowEntry(*this, found->index);
  DebugOut(bracketed(reading, " ") + dict::DescribeProblem(found->problem, found->detail));
  // A problem of one word selects it, as a click on it would: the fix box
  // holds it, ready to be mended. A problem of the reading leaves the word
  // list and the fix box as a click on the row does.
  if (const int word = dict::WordOfProblem(wordsListBox->items(), found->problem, found->detail);
      word >= 0) {
    selectWordAsClicked(word);
  }
}
