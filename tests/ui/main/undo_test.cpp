// Unsaved changes and the history of edits on the offscreen forms: the
// question before the dictionary is given up and its three answers, the
// title, the Edit menu, and undo and redo bringing back the lines and the view.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QUndoStack>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"
#include "tests/support/key_input.h"

using namespace yomiku::literals;
using yomiku::platform::ToQString;
using Answer = yomiku::platform::UiServices::SaveChanges;

namespace {

using Lines = std::vector<std::string>;

const QString kQuestion = ToQString(u8"辞書が変更されています。保存しますか？"_sjis);

class UndoTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form->countPerPage = 3;
  }
  // Opens the file through the menu, the dialog answering with its path.
  void open(const std::filesystem::path& path) {
    services.openAnswers.emplace_back(path);
    form->FileOpenMenuItem->trigger();
  }
  std::filesystem::path openBytes(std::string_view bytes) {
    const std::filesystem::path path = scratch / "migemo-dict";
    WriteFileBytes(path, bytes);
    open(path);
    return path;
  }
  void saveTo(const std::filesystem::path& path) {
    services.saveAnswers.emplace_back(path);
    form->SaveMenuItem->trigger();
  }
  void undo() { form->UndoMenuItem->trigger(); }
  void redo() { form->RedoMenuItem->trigger(); }

  void selectRow(int row) { form->wordsYomiListView->selectOnly(row); }
  void selectWord(int index) { form->wordsListBox->setCurrentRow(index); }
  void addWord(std::string_view word) {
    form->registEdit->setText(ToQString(word));
    form->registWordButton->click();
  }
  void addReading(std::string_view reading) {
    form->addYomiWordEdit->setText(ToQString(reading));
    form->addYomiWordButton->click();
  }
  void fixWord(std::string_view word) {
    form->fixWordsEdit->setText(ToQString(word));
    form->fixWordsButton->click();
  }
  // With Ctrl held: no question.
  void deleteWord() {
    int key = Qt::Key_Delete;
    form->wordsListBoxKeyUp(key, Qt::ControlModifier);
  }
  void deleteReading() {
    int key = Qt::Key_Delete;
    form->wordsYomiListViewKeyDown(key, Qt::ControlModifier);
  }

  Lines entries() const { return LinesOf(*form->dictList); }
  Lines captions() const {
    Lines list;
    for (int row = 0; row < form->wordsYomiListView->rows(); ++row) {
      list.push_back(form->wordsYomiListView->caption(row));
    }
    return list;
  }
  const Lines& items() const { return form->wordsListBox->items(); }
  int selectedRow() const { return form->wordsYomiListView->selectedRow(); }
  int selectedItem() const { return form->wordsListBox->selectedIndex(); }
  std::string caption() const {
    return yomiku::platform::FromQStringLossy(form->yomiCaptionPanel->text());
  }
};

// --- the question before the dictionary is given up ---

TEST_F(UndoTest, NothingIsAskedWithoutUnsavedChanges) {
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->dictList, nullptr);
  ASSERT_NO_FATAL_FAILURE(startForms());

  openBytes("a\tx\r\n");
  openBytes("b\ty\r\n");
  selectRow(0);
  addWord("z");
  undo();
  form->close();
  EXPECT_TRUE(services.saveQuestions.empty());
  EXPECT_EQ(form->dictList, nullptr);
  EXPECT_TRUE(std::filesystem::exists(settingsFile));
}

// Each answer to the question at close, and what it leaves: the window open
// or closed (with the settings written), and the file on disk.
TEST_F(UndoTest, EachAnswerAtCloseDoesWhatItSays) {
  struct Case {
    const char* what;
    Answer answer;
    std::optional<std::string> saveTo;  // the save dialog's answer, a name in the scratch folder
    bool closes;
    std::string file;  // what the file holds after
  } cases[] = {
      {"cancel", Answer::Cancel, std::nullopt, false, "a\tx\r\n"},
      {"don't save", Answer::Discard, std::nullopt, true, "a\tx\r\n"},
      {"save", Answer::Save, "migemo-dict", true, "a\tx\ty\r\n"},
      {"save, dialog cancelled", Answer::Save, std::nullopt, false, "a\tx\r\n"},
      {"save fails", Answer::Save, "missing/migemo-dict", false, "a\tx\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(startForms());
    std::filesystem::remove(settingsFile);
    services.errors.clear();
    services.saveQuestions.clear();
    services.saveAnswers.clear();
    const auto path = openBytes("a\tx\r\n");
    selectRow(0);
    addWord("y");
    services.saveChangesAnswers.push_back(c.answer);
    if (c.answer == Answer::Save) {
      services.saveAnswers.emplace_back(c.saveTo ? std::optional(scratch / *c.saveTo)
                                                 : std::nullopt);
    }
    EXPECT_EQ(form->close(), c.closes);
    EXPECT_EQ(services.saveQuestions, std::vector<QString>{kQuestion});
    EXPECT_EQ(form->dictList == nullptr, c.closes);
    EXPECT_EQ(std::filesystem::exists(settingsFile), c.closes);
    EXPECT_EQ(ReadFileBytes(path), c.file);
    // Only the failed save has something to report.
    EXPECT_EQ(services.errors.size(), c.saveTo && !c.closes ? 1u : 0u);
    if (!c.closes) {
      EXPECT_TRUE(form->IsModified());
      services.saveChangesAnswers.push_back(Answer::Discard);  // for the next start
    }
  }
}

TEST_F(UndoTest, OpeningAnotherFileAsksFirst) {
  const auto first = openBytes("a\tx\r\n");
  selectRow(0);
  addWord("y");
  const std::filesystem::path second = scratch / "second";
  WriteFileBytes(second, "b\tz\r\n");

  services.saveChangesAnswers.push_back(Answer::Cancel);
  open(second);
  EXPECT_EQ(services.openDialogs, 1);  // the dialog of the first load only
  EXPECT_EQ(entries(), Lines{"a\tx\ty"});
  EXPECT_TRUE(form->undoStack->canUndo());
  // A file dropped on the window or named on the command line, the same.
  services.saveChangesAnswers.push_back(Answer::Cancel);
  form->OpenGivenFile(second);
  EXPECT_EQ(entries(), Lines{"a\tx\ty"});

  services.openAnswers.clear();
  services.saveChangesAnswers.push_back(Answer::Save);
  services.saveAnswers.emplace_back(first);
  open(second);
  EXPECT_EQ(ReadFileBytes(first), "a\tx\ty\r\n");
  EXPECT_EQ(entries(), Lines{"b\tz"});
  EXPECT_EQ(services.saveQuestions.size(), 3u);
}

// --- the title ---

TEST_F(UndoTest, TheTitleNamesTheFileAndShowsUnsavedChanges) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("yomiku"));
  EXPECT_FALSE(form->isWindowModified());
  const auto path = openBytes("a\tx\r\nb\ty\r\n");
  const QString title = QStringLiteral("migemo-dict[*] \u2014 yomiku");
  EXPECT_EQ(form->windowTitle(), title);
  EXPECT_EQ(form->windowFilePath(), QString::fromStdString(path.string()));
  EXPECT_FALSE(form->isWindowModified());

  selectRow(1);
  addWord("z");
  EXPECT_TRUE(form->isWindowModified());
  undo();
  EXPECT_FALSE(form->isWindowModified());
  redo();
  EXPECT_TRUE(form->isWindowModified());

  // Saved under another name, the title follows; the history stays, and an
  // undo makes the list differ from the new file.
  saveTo(scratch / "other-dict");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("other-dict[*] \u2014 yomiku"));
  EXPECT_FALSE(form->isWindowModified());
  undo();
  EXPECT_TRUE(form->isWindowModified());
  redo();
  EXPECT_FALSE(form->isWindowModified());

  // A failed save leaves the changes unsaved.
  deleteReading();
  saveTo(scratch / "missing" / "dict");
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(form->isWindowModified());
}

// --- the Edit menu ---

TEST_F(UndoTest, TheEditMenuSaysWhatItWouldUndoAndRedo) {
  QStringList menus;
  for (QAction* a : form->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{ToQString(u8"ファイル(&F)"_sjis), ToQString(u8"編集(&E)"_sjis),
                                ToQString(u8"ツール(&T)"_sjis), ToQString(u8"ヘルプ(&H)"_sjis)}));
  EXPECT_EQ(form->UndoMenuItem->shortcuts(),
            QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
  EXPECT_EQ(form->RedoMenuItem->shortcuts(),
            (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
  const auto expectItems = [&](std::string_view undoText, bool canUndo, std::string_view redoText,
                               bool canRedo) {
    EXPECT_EQ(form->UndoMenuItem->text(), ToQString(undoText));
    EXPECT_EQ(form->UndoMenuItem->isEnabled(), canUndo);
    EXPECT_EQ(form->RedoMenuItem->text(), ToQString(redoText));
    EXPECT_EQ(form->RedoMenuItem->isEnabled(), canRedo);
  };
  expectItems(u8"元に戻す(&U)"_sjis, false, u8"やり直し(&R)"_sjis, false);

  openBytes("a\tx\r\nb\ty\r\n");
  selectRow(0);
  addWord("z");
  expectItems(u8"元に戻す: 単語の登録(&U)"_sjis, true, u8"やり直し(&R)"_sjis, false);
  selectWord(0);
  fixWord("w");
  expectItems(u8"元に戻す: 単語の修正(&U)"_sjis, true, u8"やり直し(&R)"_sjis, false);
  undo();
  expectItems(u8"元に戻す: 単語の登録(&U)"_sjis, true, u8"やり直し: 単語の修正(&R)"_sjis, true);
  // A new edit clears what could have been redone.
  selectRow(1);
  deleteReading();
  expectItems(u8"元に戻す: 読みの削除(&U)"_sjis, true, u8"やり直し(&R)"_sjis, false);
  // A load forgets the history.
  openBytes("c\tv\r\n");
  expectItems(u8"元に戻す(&U)"_sjis, false, u8"やり直し(&R)"_sjis, false);
}

// --- undo and redo ---

// Five edits of every kind, undone and saved, give the loaded file back byte
// for byte; redone and saved, the edited one.
TEST_F(UndoTest, EditsUndoneGiveTheFileBackAndRedoneTheEditedOne) {
  const std::string original = "ab\tp\tq\r\na\tx\r\nc\t z\r\n";
  openBytes(original);
  ASSERT_EQ(captions(), (Lines{"a", "ab", "c"}));
  selectRow(2);
  addWord("y");  // "c\tz\ty": the blank goes with JoinWords
  selectRow(1);
  selectWord(0);
  fixWord("P");
  selectWord(1);
  deleteWord();
  addReading("b");
  form->ShowPrevButtonClick();
  selectRow(0);
  deleteReading();
  const Lines edited = entries();
  EXPECT_EQ(edited, (Lines{"ab\tP", "b\t", "c\tz\ty"}));

  for (int i = 0; i < 5; ++i) undo();
  EXPECT_FALSE(form->undoStack->canUndo());
  EXPECT_FALSE(form->IsModified());
  saveTo(scratch / "undone");
  EXPECT_EQ(ReadFileBytes(scratch / "undone"), original);

  for (int i = 0; i < 5; ++i) redo();
  EXPECT_EQ(entries(), edited);
  saveTo(scratch / "redone");
  EXPECT_EQ(ReadFileBytes(scratch / "redone"), "ab\tP\r\nb\t\r\nc\tz\ty\r\n");
}

// An undo shows the page, the selected row and the word list as they were
// before the edit, also when the user has paged elsewhere since.
TEST_F(UndoTest, UndoShowsTheViewAsItWasBeforeTheEdit) {
  openBytes("a\t1\r\nb\t2\r\nc\t3\r\nd\tw\tx\tw\r\ne\t5\r\nf\t6\r\n");
  form->ShowNextButtonClick();
  ASSERT_EQ(captions(), (Lines{"d", "e", "f"}));
  selectRow(0);
  selectWord(2);  // the second w
  fixWord("v");
  // The line changes its first w, the word list the one selected.
  EXPECT_EQ(entries()[3], "d\tv\tx\tw");
  EXPECT_EQ(items(), (Lines{"w", "x", "v"}));
  form->ShowPrevButtonClick();
  selectRow(2);

  undo();
  EXPECT_EQ(entries()[3], "d\tw\tx\tw");
  EXPECT_EQ(form->topIndex, 3);
  EXPECT_EQ(captions(), (Lines{"d", "e", "f"}));
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(items(), (Lines{"w", "x", "w"}));
  EXPECT_EQ(selectedItem(), 2);
  EXPECT_EQ(caption(), "d");

  // Redone, the view is what the edit left, the word list as the user saw it.
  form->ShowPrevButtonClick();
  redo();
  EXPECT_EQ(form->topIndex, 3);
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(items(), (Lines{"w", "x", "v"}));
  EXPECT_EQ(selectedItem(), 2);

  // A reading deleted and undone comes back in its row, which is selected.
  selectRow(1);
  deleteReading();
  EXPECT_EQ(captions(), (Lines{"d", "f"}));
  undo();
  EXPECT_EQ(captions(), (Lines{"d", "e", "f"}));
  EXPECT_EQ(selectedRow(), 1);
  EXPECT_EQ(items(), Lines{"5"});
}

TEST_F(UndoTest, AReadingAddedToAnEmptyListAndUndoneLeavesNoRow) {
  addReading("a");
  selectRow(0);
  addWord("x");
  EXPECT_EQ(entries(), Lines{"a\tx"});
  undo();
  EXPECT_EQ(entries(), Lines{"a\t"});
  EXPECT_EQ(items(), Lines{});
  undo();
  EXPECT_EQ(entries(), Lines{});
  EXPECT_EQ(captions(), Lines{});
  EXPECT_EQ(items(), Lines{});
  EXPECT_EQ(caption(), "");
  redo();
  redo();
  EXPECT_EQ(entries(), Lines{"a\tx"});
  EXPECT_EQ(captions(), Lines{"a"});
  EXPECT_EQ(selectedRow(), 0);
  EXPECT_EQ(items(), Lines{"x"});
}

// While an edit box has the focus, the keys of the Edit menu are the box's;
// elsewhere they undo and redo the dictionary.
TEST_F(UndoTest, UndoKeysBelongToTheFocusedEditBox) {
  ASSERT_TRUE(ShowActive(form));
  openBytes("a\tx\r\n");
  selectRow(0);
  addWord("y");
  ASSERT_EQ(entries(), Lines{"a\tx\ty"});

  form->fixWordsEdit->setFocus();
  TypeText(form->fixWordsEdit, QStringLiteral("ab"));
  PressKey(form->fixWordsEdit, Qt::Key_Z, {}, Qt::ControlModifier);
  EXPECT_EQ(form->fixWordsEdit->text(), QString());
  PressKey(form->fixWordsEdit, Qt::Key_Y, {}, Qt::ControlModifier);
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("ab"));
  PressKey(form->fixWordsEdit, Qt::Key_Z, {}, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(entries(), Lines{"a\tx\ty"});
  EXPECT_TRUE(form->undoStack->canUndo());

  form->wordsYomiListView->setFocus();
  PressKey(form->wordsYomiListView, Qt::Key_Z, {}, Qt::ControlModifier);
  EXPECT_EQ(entries(), Lines{"a\tx"});
  PressKey(form->wordsYomiListView, Qt::Key_Y, {}, Qt::ControlModifier);
  EXPECT_EQ(entries(), Lines{"a\tx\ty"});
  PressKey(form->wordsYomiListView, Qt::Key_Z, {}, Qt::ControlModifier);
  PressKey(form->wordsYomiListView, Qt::Key_Z, {}, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(entries(), Lines{"a\tx\ty"});

  // The menu itself works whatever has the focus.
  form->registEdit->setFocus();
  undo();
  EXPECT_EQ(entries(), Lines{"a\tx"});
}

}  // namespace
