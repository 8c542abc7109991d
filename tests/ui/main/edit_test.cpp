// The editing commands on the offscreen forms: what each changes in the entry
// list, the selected row's words and the word list, and what it refuses.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"

using namespace yomiku::literals;
using yomiku::platform::ToQString;

namespace {

using Lines = std::vector<std::string>;

std::string msg(std::string_view text) {
  return std::string(u8"**MESSAGE** "_sjis) + std::string(text);
}

class EditTest : public FormsTest {
 protected:
  // The lines in reading order, as a load leaves them, and the first page.
  void load(const Lines& lines) {
    for (const std::string& line : lines) form->dictList->add(line);
    form->topIndex = 0;
    form->ShowPage();
  }
  Lines lines() const { return LinesOf(*form->dictList); }
  // The debug lines written since the last call.
  Lines newLog() {
    const Lines all = debugLines();
    Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }
  void selectRow(int row) { form->wordsYomiListView->selectOnly(row); }
  // As the user clicks a word: fixWordsEdit receives it.
  void selectWord(int index) { form->wordsListBox->setCurrentRow(index); }
  std::string selectedCaption() const {
    const int row = form->wordsYomiListView->selectedRow();
    return row < 0 ? std::string("(none)") : form->wordsYomiListView->caption(row);
  }
  const Lines& rowWords(int row) const { return form->wordsYomiListView->words(row); }
  const Lines& items() const { return form->wordsListBox->items(); }
  void type(QLineEdit* edit, std::string_view sjis) { edit->setText(ToQString(sjis)); }
  void releaseDeleteInWords(Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, mods, QString(), repeat);
    QApplication::sendEvent(form->wordsListBox, &release);
  }
  void pressDeleteInReadings(Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, mods);
    QApplication::sendEvent(form->wordsYomiListView, &press);
  }

 private:
  std::size_t seen_ = 0;
};

// --- adding a reading ---

TEST_F(EditTest, AddingToAnEmptyListMakesTheOnlyEntryAndSelectsIt) {
  type(form->addYomiWordEdit, "a");
  form->addYomiWordButton->click();
  EXPECT_EQ(lines(), (Lines{"a\t"}));
  EXPECT_EQ(newLog(),
            (Lines{msg(u8"何も登録されてないですよ"_sjis), msg(u8"[a]はアイテムがない"_sjis)}));
  EXPECT_EQ(selectedCaption(), "a");
  EXPECT_EQ(form->yomiCaptionPanel->text(), QStringLiteral("a"));
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(form->addYomiWordEdit->text().isEmpty());
}

TEST_F(EditTest, APrefixReadingStandsBeforeTheLongerOneAndLogsWhatItFound) {
  const std::string ai(u8"あい"_sjis), aiu(u8"あいう"_sjis);
  load({"a\tz", aiu + "\tx"});
  newLog();
  type(form->addYomiWordEdit, ai);
  form->addYomiWordButton->click();
  EXPECT_EQ(lines(), (Lines{"a\tz", ai + "\t", aiu + "\tx"}));
  EXPECT_EQ(newLog(), (Lines{msg(ai + " : " + aiu),
                             msg("[" + ai + std::string(u8"]はアイテムがない"_sjis))}));
  EXPECT_EQ(selectedCaption(), ai);
}

TEST_F(EditTest, TheNewReadingIsOnThePageAndSelectedWhereverItSorts) {
  Lines many;
  for (int i = 0; i < 50; ++i) many.push_back(std::to_string(100 + 2 * i) + "\tw");  // 100..198
  load(many);
  ASSERT_EQ(form->countPerPage, 20);
  for (const char* reading : {"101", "099", "197", "999"}) {
    type(form->addYomiWordEdit, reading);
    form->addYomiWordButton->click();
    EXPECT_EQ(selectedCaption(), reading);
  }
  EXPECT_EQ(form->topIndex, form->dictList->count() - 20);  // "999" is on the last page
  EXPECT_EQ(form->dictList->line(form->dictList->count() - 1), "999\t");
}

TEST_F(EditTest, AddingAReadingRefusesBlanksAndExistingReadingsByteForByte) {
  const std::string fullWidthInside = std::string(u8"あ　い"_sjis);
  const struct {
    std::string text;
    Lines log;
  } refused[] = {
      {"b", {msg("b : b"), msg(u8"bは既に登録されているようです"_sjis)}},
      {"c", {msg("c : c"), msg(u8"cは既に登録されているようです"_sjis)}},  // reading alone
      {"a b", {msg(u8"言葉に空白が含まれています"_sjis)}},
      {fullWidthInside, {msg(u8"言葉に空白が含まれています"_sjis)}},
  };
  load({"a\tx", "b\ty", "c"});
  form->topIndex = 0;
  for (const auto& c : refused) {
    newLog();
    type(form->addYomiWordEdit, c.text);
    form->addYomiWordButton->click();
    EXPECT_EQ(lines(), (Lines{"a\tx", "b\ty", "c"})) << c.text;
    EXPECT_EQ(newLog(), c.log) << c.text;
    EXPECT_EQ(form->topIndex, 0);
  }
  // メ@ ends in the bytes 81 40 but holds no blank; B differs from b.
  for (const std::string& text : {std::string("\x83\x81\x40"), std::string("B")}) {
    type(form->addYomiWordEdit, text);
    form->addYomiWordButton->click();
    EXPECT_EQ(selectedCaption(), text);
  }
  EXPECT_EQ(lines(), (Lines{"B\t", "a\tx", "b\ty", "c", "\x83\x81\x40\t"}));
}

// Enter in each of the three boxes does what the button beside it does; a
// held Enter's repeats do nothing more.
TEST_F(EditTest, EnterInAnEditBoxPressesItsButton) {
  const auto enter = [](QLineEdit* edit, int key, Qt::KeyboardModifiers mods, bool repeat) {
    QKeyEvent press(QEvent::KeyPress, key, mods, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(edit, &release);
  };
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
  } keys[] = {{Qt::Key_Return, Qt::NoModifier},
              {Qt::Key_Enter, Qt::KeypadModifier},
              {Qt::Key_Return, Qt::ShiftModifier}};
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.key);
    form->dictList->clear();
    load({"r\tw"});
    selectRow(0);
    selectWord(0);

    type(form->addYomiWordEdit, "s");
    enter(form->addYomiWordEdit, k.key, k.mods, false);
    EXPECT_EQ(lines(), (Lines{"r\tw", "s\t"}));
    EXPECT_EQ(selectedCaption(), "s");
    EXPECT_TRUE(form->addYomiWordEdit->text().isEmpty());

    selectRow(0);
    type(form->registEdit, "x");
    enter(form->registEdit, k.key, k.mods, false);
    EXPECT_EQ(lines(), (Lines{"r\tw\tx", "s\t"}));
    EXPECT_TRUE(form->registEdit->text().isEmpty());

    selectWord(0);
    type(form->fixWordsEdit, "v");
    enter(form->fixWordsEdit, k.key, k.mods, false);
    EXPECT_EQ(lines(), (Lines{"r\tv\tx", "s\t"}));
    EXPECT_EQ(items(), (Lines{"v", "x"}));
  }

  // Repeats of a held Enter: the word is not offered a second time.
  newLog();
  type(form->registEdit, "y");
  enter(form->registEdit, Qt::Key_Return, Qt::NoModifier, true);
  EXPECT_EQ(form->registEdit->text(), QStringLiteral("y"));
  EXPECT_TRUE(newLog().empty());
}

// A pasted TAB or line break would split the entry when the file is saved
// and loaded (a reading "a TAB b" is the reading a with the word b, beside
// the entry of a), and a NUL would end the file there on the next load.
TEST_F(EditTest, TextTheEntryCannotHoldIsRefusedInEveryEditBox) {
  load({"r\tw"});
  selectRow(0);
  selectWord(0);
  const std::string notSjis = msg(u8"Shift_JISにない文字が入っているので受け付けません"_sjis);
  const std::string fieldBreak = msg(u8"タブ・改行・NULが入っているので受け付けません"_sjis);
  const struct {
    QString text;
    std::string refusal;
  } cases[] = {
      {QStringLiteral(u"x\U0001F600"), notSjis},
      {QStringLiteral("r\tx"), fieldBreak},
      {QStringLiteral("x\ny"), fieldBreak},
      {QStringLiteral("x\r"), fieldBreak},
      {QStringLiteral("x") + QChar(0) + QStringLiteral("y"), fieldBreak},
  };
  for (const auto& c : cases) {
    for (auto [edit, button] : {std::pair{form->addYomiWordEdit, form->addYomiWordButton},
                                std::pair{form->registEdit, form->registWordButton},
                                std::pair{form->fixWordsEdit, form->fixWordsButton}}) {
      SCOPED_TRACE(edit->objectName().toStdString() + " " + testing::PrintToString(c.refusal));
      newLog();
      edit->setText(c.text);
      button->click();
      EXPECT_EQ(newLog(), Lines{c.refusal});
      EXPECT_EQ(lines(), Lines{"r\tw"});
      EXPECT_EQ(items(), Lines{"w"});
      EXPECT_EQ(rowWords(0), Lines{"w"});
    }
  }
}

// Qt's edit box keeps 32,767 characters by default and drops the rest of a
// paste without a word; a word that long is rare but real (a pasted list).
TEST_F(EditTest, APasteLongerThanQtsDefaultLimitArrivesWhole) {
  load({"r\tw"});
  selectRow(0);
  selectWord(0);
  std::string longWord;
  for (int i = 0; i < 40'000; ++i) longWord += u8"語"_sjis;
  longWord += "end";
  QApplication::clipboard()->setText(ToQString(longWord));
  for (QLineEdit* edit :
       {form->searchEdit, form->addYomiWordEdit, form->registEdit, form->fixWordsEdit}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    edit->clear();
    edit->paste();
    EXPECT_EQ(edit->text().size(), 40'003);
  }
  form->registWordButton->click();
  EXPECT_EQ(lines(), Lines{"r\tw\t" + longWord});
  selectRow(0);
  selectWord(1);
  form->fixWordsEdit->clear();
  form->fixWordsEdit->paste();
  form->fixWordsEdit->insert(QStringLiteral("2"));
  form->fixWordsButton->click();
  EXPECT_EQ(lines(), Lines{"r\tw\t" + longWord + "2"});
  form->addYomiWordButton->click();
  EXPECT_EQ(lines(), (Lines{"r\tw\t" + longWord + "2", longWord + "\t"}));
}

// A dictionary read from EUC-JP is saved in EUC-JP, which has no room for the
// IBM extension characters of the Windows code page: they are refused when
// typed rather than written as "?" by the next save.
TEST_F(EditTest, TextTheFilesCodeCannotHoldIsRefused) {
  load({"r\tw"});
  form->charCode = yomiku::jconvert::ccEuc;
  selectRow(0);
  selectWord(0);
  const QString ibmExtension(QChar(0x2170));  // small roman numeral one, FA 40
  for (auto [edit, button] : {std::pair{form->addYomiWordEdit, form->addYomiWordButton},
                              std::pair{form->registEdit, form->registWordButton},
                              std::pair{form->fixWordsEdit, form->fixWordsButton}}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    newLog();
    edit->setText(ibmExtension);
    button->click();
    EXPECT_EQ(newLog(),
              Lines{msg(u8"辞書の文字コードで表せない文字が入っているので受け付けません"_sjis)});
    EXPECT_EQ(lines(), Lines{"r\tw"});
  }
  // The same character goes into a Shift_JIS dictionary.
  form->charCode = yomiku::jconvert::ccSjis;
  form->registEdit->setText(ibmExtension);
  form->registWordButton->click();
  EXPECT_EQ(lines(), Lines{"r\tw\t\xFA\x40"});
}

// The row is the entry's own, not the first caption that matches without
// regard to case: a word registered next must go into the new reading.
TEST_F(EditTest, TheNewReadingsOwnRowIsSelectedBesideOneDifferingInCase) {
  load({"ABC\tx"});
  type(form->addYomiWordEdit, "abc");
  form->addYomiWordButton->click();
  EXPECT_EQ(selectedCaption(), "abc");
  type(form->registEdit, "w");
  form->registWordButton->click();
  EXPECT_EQ(lines(), (Lines{"ABC\tx", "abc\tw"}));
}

// --- adding a word ---

TEST_F(EditTest, AddingAWordAppendsItToAllThreeCopies) {
  load({"q\tx", "r\t"});
  selectRow(1);
  selectWord(-1);
  form->fixWordsEdit->setText(QStringLiteral("kept"));
  for (const char* word : {"w", "x y", "W"}) {  // a blank inside; case counts
    type(form->registEdit, word);
    form->registWordButton->click();
  }
  EXPECT_EQ(lines(), (Lines{"q\tx", "r\tw\tx y\tW"}));
  EXPECT_EQ(rowWords(1), (Lines{"w", "x y", "W"}));
  EXPECT_EQ(items(), (Lines{"w", "x y", "W"}));
  EXPECT_TRUE(form->registEdit->text().isEmpty());
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("kept"));
  EXPECT_EQ(form->topIndex, 0);
}

TEST_F(EditTest, AddingAWordRefusesAndLogs) {
  load({"r\tx"});
  const struct {
    bool rowSelected;
    std::string text;
    std::string_view log;
  } cases[] = {
      {false, "w", u8"何も選ばれてません"_sjis},
      {true, "", u8"何も入ってないよ"_sjis},
      {true, " w", u8"空白で始まってるか終わっています"_sjis},
      {true, std::string(u8"w　"_sjis), u8"空白で始まってるか終わっています"_sjis},
      {true, "x", u8"同じものが登録されています"_sjis},
  };
  for (const auto& c : cases) {
    form->wordsYomiListView->clearSelectionOnly();
    if (c.rowSelected) selectRow(0);
    newLog();
    type(form->registEdit, c.text);
    form->registWordButton->click();
    EXPECT_EQ(newLog(), Lines{msg(c.log)}) << c.text;
    EXPECT_EQ(lines(), Lines{"r\tx"});
    EXPECT_EQ(rowWords(0), Lines{"x"});
  }
}

// --- replacing and deleting a word ---

TEST_F(EditTest, ReplacingChangesThatWordsFieldOnly) {
  const struct {
    int item;
    std::string replacement, line;
  } cases[] = {
      {2, "y", "r\tx\tm\ty"},                                                  // the last word
      {1, "y", "r\tx\ty\tw"},                                                  // a middle one
      {0, "", "r\t\tm\tw"},   {2, "", "r\tx\tm\t"}, {1, " y", "r\tx\t y\tw"},  // taken as typed
  };
  for (const auto& c : cases) {
    form->dictList->clear();
    load({"r\tx\tm\tw"});
    selectRow(0);
    selectWord(c.item);
    type(form->fixWordsEdit, c.replacement);
    form->fixWordsButton->click();
    EXPECT_EQ(lines(), Lines{c.line}) << c.item;
    Lines words{"x", "m", "w"};
    words[c.item] = c.replacement;
    EXPECT_EQ(rowWords(0), words);
    EXPECT_EQ(items(), words);
    EXPECT_EQ(form->wordsListBox->selectedIndex(), c.item);
  }
}

TEST_F(EditTest, ReplacingNeedsASelectedWordAndRow) {
  load({"r\tx"});
  newLog();
  type(form->fixWordsEdit, "y");
  form->fixWordsButton->click();  // no word selected: silent
  selectRow(0);
  form->fixWordsButton->click();
  EXPECT_TRUE(newLog().empty());
  selectWord(0);
  form->wordsYomiListView->clearSelectionOnly();
  type(form->fixWordsEdit, "y");
  form->fixWordsButton->click();
  EXPECT_EQ(newLog(), Lines{msg(u8"何も選ばれてません"_sjis)});
  EXPECT_EQ(lines(), Lines{"r\tx"});
}

// A word twice in one entry: the line and the row's words change its first
// occurrence, the word list the item the user selected.
TEST_F(EditTest, WithAWordTwiceTheListChangesTheSelectedItemAndTheLineTheFirst) {
  load({"r\tw\tx\tw"});
  selectRow(0);
  selectWord(2);
  type(form->fixWordsEdit, "y");
  form->fixWordsButton->click();
  EXPECT_EQ(lines(), Lines{"r\ty\tx\tw"});
  EXPECT_EQ(rowWords(0), (Lines{"y", "x", "w"}));
  EXPECT_EQ(items(), (Lines{"w", "x", "y"}));

  form->dictList->clear();
  load({"r\tw\tx\tw"});
  selectRow(0);
  selectWord(2);
  releaseDeleteInWords(Qt::ControlModifier);
  EXPECT_EQ(lines(), Lines{"r\tx\tw"});
  EXPECT_EQ(rowWords(0), (Lines{"x", "w"}));
  EXPECT_EQ(items(), (Lines{"w", "x"}));
}

// Adding a word stores the line through JoinWords, which drops the blank the
// row's first word still has; that word is then no field of the line, and
// changing it must not cut another word off the line's end.
TEST_F(EditTest, AWordTheLineNoLongerHoldsIsLeftAloneWithOneLine) {
  load({"r\t x"});
  selectRow(0);
  type(form->registEdit, "y");
  form->registWordButton->click();
  ASSERT_EQ(lines(), Lines{"r\tx\ty"});
  ASSERT_EQ(rowWords(0), (Lines{" x", "y"}));
  const std::string missing = msg(u8"[ x]は項目の中に見つからないので何もしません"_sjis);

  selectWord(0);
  newLog();
  type(form->fixWordsEdit, "z");
  form->fixWordsButton->click();
  EXPECT_EQ(newLog(), Lines{missing});
  releaseDeleteInWords(Qt::NoModifier);
  EXPECT_EQ(newLog(), Lines{missing});
  EXPECT_TRUE(services.confirmations.empty());  // nothing to ask about
  EXPECT_EQ(lines(), Lines{"r\tx\ty"});
  EXPECT_EQ(rowWords(0), (Lines{" x", "y"}));
  EXPECT_EQ(items(), (Lines{" x", "y"}));
}

TEST_F(EditTest, DeletingAWordAsksFirstUnlessExactlyCtrlIsHeld) {
  const struct {
    Qt::KeyboardModifiers mods;
    bool answer;
    bool asked, deleted;
  } cases[] = {
      {Qt::NoModifier, true, true, true},
      {Qt::NoModifier, false, true, false},
      {Qt::ControlModifier, false, false, true},
      {Qt::ControlModifier | Qt::KeypadModifier, false, false, true},  // the keypad's Delete
      {Qt::ControlModifier | Qt::ShiftModifier, false, true, false},
      {Qt::ControlModifier | Qt::AltModifier, true, true, true},
  };
  for (const auto& c : cases) {
    form->dictList->clear();
    load({"r\tw"});
    selectRow(0);
    selectWord(0);
    services.confirmations.clear();
    services.questionBeeps = 0;
    services.confirmAnswers = {c.answer};
    releaseDeleteInWords(c.mods);
    services.confirmAnswers.clear();
    EXPECT_EQ(services.questionBeeps, c.asked ? 1 : 0);
    EXPECT_EQ(services.confirmations,
              c.asked ? std::vector<QString>{ToQString(u8"[w]を消しますか？"_sjis)}
                      : std::vector<QString>{});
    // The only word leaves the reading alone, without a TAB.
    EXPECT_EQ(lines(), Lines{c.deleted ? "r" : "r\tw"});
    EXPECT_EQ(items().empty(), c.deleted);
  }
}

TEST_F(EditTest, AfterDeletingAWordTheNextOneIsSelectedWithoutAClick) {
  load({"r\ta\tb\tc"});
  selectRow(0);
  selectWord(1);
  ASSERT_EQ(form->fixWordsEdit->text(), QStringLiteral("b"));
  releaseDeleteInWords(Qt::ControlModifier);
  EXPECT_EQ(lines(), Lines{"r\ta\tc"});
  EXPECT_EQ(items(), (Lines{"a", "c"}));
  EXPECT_EQ(form->wordsListBox->selectedIndex(), 1);
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("b"));
  releaseDeleteInWords(Qt::ControlModifier);  // the last item: the new last is selected
  EXPECT_EQ(lines(), Lines{"r\ta"});
  EXPECT_EQ(form->wordsListBox->selectedIndex(), 0);
  // A key held down repeats its presses; only the real release deletes.
  releaseDeleteInWords(Qt::ControlModifier, /*repeat=*/true);
  EXPECT_EQ(lines(), Lines{"r\ta"});
  form->wordsYomiListView->clearSelectionOnly();
  newLog();
  releaseDeleteInWords(Qt::ControlModifier);
  EXPECT_EQ(newLog(), Lines{msg(u8"何も選ばれてません"_sjis)});
  EXPECT_EQ(lines(), Lines{"r\ta"});
}

// --- deleting a reading ---

TEST_F(EditTest, DeletingAReadingOnKeyPressKeepsThePageAndSelectsTheNextRow) {
  load({"a\t1", "b\t2", "c\t3"});
  selectRow(1);
  services.confirmAnswers = {true};
  pressDeleteInReadings();
  EXPECT_EQ(services.confirmations, std::vector<QString>{ToQString(u8"[b]を消しますか？"_sjis)});
  EXPECT_EQ(services.questionBeeps, 1);
  EXPECT_EQ(lines(), (Lines{"a\t1", "c\t3"}));
  EXPECT_EQ(form->wordsYomiListView->rows(), 2);
  EXPECT_EQ(selectedCaption(), "c");
  EXPECT_EQ(items(), Lines{"3"});

  pressDeleteInReadings(Qt::ControlModifier);  // the last row: the one above is selected
  EXPECT_EQ(lines(), Lines{"a\t1"});
  EXPECT_EQ(selectedCaption(), "a");
  EXPECT_EQ(services.confirmations.size(), 1u);

  services.confirmAnswers = {false};
  pressDeleteInReadings(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(lines(), Lines{"a\t1"});

  pressDeleteInReadings(Qt::ControlModifier);  // the only row: the word list keeps it
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(form->wordsYomiListView->rows(), 0);
  EXPECT_EQ(items(), Lines{"1"});
  EXPECT_EQ(form->yomiCaptionPanel->text(), QStringLiteral("a"));
  EXPECT_EQ(form->topIndex, 0);
}

// As after a click: the deleted row was also the focused one, and the view
// moves focus and selection on to the next row while it removes the row.
TEST_F(EditTest, TheWordListFollowsTheRowSelectedAfterTheFocusedRowIsDeleted) {
  load({"a\t1", "b\t2", "c\t3", "d\t4"});
  form->wordsYomiListView->focusAndSelect(1);
  pressDeleteInReadings(Qt::ControlModifier);
  EXPECT_EQ(selectedCaption(), "c");
  EXPECT_EQ(items(), Lines{"3"});
  EXPECT_EQ(form->yomiCaptionPanel->text(), QStringLiteral("c"));
  form->wordsYomiListView->focusAndSelect(2);  // the last row
  pressDeleteInReadings(Qt::ControlModifier);
  EXPECT_EQ(selectedCaption(), "c");
  EXPECT_EQ(items(), Lines{"3"});
}

TEST_F(EditTest, AfterDeletingAReadingThePageIsOneRowShortUntilItIsBuiltAgain) {
  Lines many;
  for (int i = 0; i < 45; ++i) many.push_back(std::to_string(100 + i) + "\tw");
  load(many);
  selectRow(3);
  pressDeleteInReadings(Qt::ControlModifier);
  EXPECT_EQ(form->wordsYomiListView->rows(), 19);
  EXPECT_EQ(form->topIndex, 0);
  form->ShowNextButton->click();
  EXPECT_EQ(form->wordsYomiListView->caption(0), "121");  // 120 moved up into page one
  form->ShowPrevButton->click();
  EXPECT_EQ(form->wordsYomiListView->caption(19), "120");
}

// Rows of an earlier dictionary on screen over an empty entry list: no
// command may use the -1 that the lookup gives.
TEST_F(EditTest, RowsWithNoEntryBehindThemChangeNothing) {
  load({"r\tw"});
  selectRow(0);
  selectWord(0);
  form->dictList->clear();
  form->ShowPage();  // an empty list leaves the rows on screen
  ASSERT_EQ(form->wordsYomiListView->rows(), 1);
  type(form->registEdit, "v");
  form->registWordButton->click();
  type(form->fixWordsEdit, "v");
  form->fixWordsButton->click();
  releaseDeleteInWords(Qt::ControlModifier);
  pressDeleteInReadings(Qt::ControlModifier);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(rowWords(0), Lines{"w"});
  EXPECT_EQ(items(), Lines{"w"});
  EXPECT_EQ(form->wordsYomiListView->rows(), 1);
  EXPECT_TRUE(services.errors.empty());

  // Nor may a row whose caption another entry's lookup lands on.
  load({"s\tw"});
  form->wordsYomiListView->clearRows();
  form->wordsYomiListView->addRow("r", {"w"});
  selectRow(0);
  newLog();
  pressDeleteInReadings(Qt::ControlModifier);
  EXPECT_EQ(newLog(), Lines{msg(u8"[r]は辞書に見つからないので何もしません"_sjis)});
  EXPECT_EQ(lines(), Lines{"s\tw"});
}

}  // namespace
