// The dictionary work of the window: the word search (Ctrl+F, F3), taking in
// another dictionary as one undoable edit, and the check that steps through
// what cmigemo would misread.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include "dictionary/cmigemo_check.h"

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/jconvert/hex.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"
#include "tests/support/key_input.h"
#include "ui/config/config_form.h"

using namespace yomiku::literals;
using yomiku::jconvert::test::Hex;
using yomiku::jconvert::test::ToHex;
using yomiku::platform::ToQString;

namespace {

using Lines = std::vector<std::string>;

std::string msg(std::string_view text) {
  return std::string(u8"**MESSAGE** "_sjis) + std::string(text);
}

class DictWorkTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form->countPerPage = 3;
  }
  void open(std::string_view bytes) {
    const std::filesystem::path path = scratch / "migemo-dict";
    WriteFileBytes(path, bytes);
    services.openAnswers.emplace_back(path);
    form->FileOpenMenuItem->trigger();
    newLog();
  }
  // Takes in a file holding bytes through the File menu; the lines it logged.
  Lines import(std::string_view bytes) {
    const std::filesystem::path path = scratch / "other";
    WriteFileBytes(path, bytes);
    services.openAnswers.emplace_back(path);
    form->ImportMenuItem->trigger();
    return newLog();
  }
  // The debug pane's line after a merge of other.
  std::string imported(std::string_view counts, std::string_view kind = "") const {
    return msg(std::string(kind) + (scratch / "other").string() +
               std::string(u8" を取り込みました: "_sjis) + std::string(counts));
  }
  void put(const Lines& lines) {
    for (const std::string& line : lines) form->dictList->add(line);
    form->dictList->setModified(false);
    form->topIndex = 0;
    form->ShowPage();
    newLog();
  }
  Lines findWord(const QString& text) {
    services.textAnswers.emplace_back(text);
    form->FindWordMenuItem->trigger();
    return newLog();
  }
  Lines findNext() {
    form->FindNextWordMenuItem->trigger();
    return newLog();
  }
  Lines check() {
    form->CheckDictionaryMenuItem->trigger();
    return newLog();
  }
  Lines newLog() {
    const Lines all = debugLines();
    Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }
  std::string selectedCaption() const {
    const int row = form->wordsYomiListView->selectedRow();
    return row < 0 ? std::string("(none)") : form->wordsYomiListView->caption(row);
  }
  std::string saveAndRead() {
    const std::filesystem::path path = scratch / "saved";
    services.saveAnswers.push_back(path);
    form->SaveMenuItem->trigger();
    return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string("(none)");
  }

 private:
  std::size_t seen_ = 0;
};

// --- the word search ---

TEST_F(DictWorkTest, FindWordWalksTheEntriesWithF3AndStartsAgainAtTheTop) {
  EXPECT_EQ(form->FindWordMenuItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(form->FindNextWordMenuItem->shortcut(), QKeySequence(Qt::Key_F3));
  put({"a\tapple\tpie", "b\tbanana", "c\tcapple", "d\tx\tpineapple", "e\tApple",
       "apple\tthe reading is not searched", "g\tapple"});
  struct Step {
    std::string reading;
    std::int32_t top;
    int word;
  };
  // No row selected: the page's first row is searched too. The last entry's
  // page stands where a page may begin (7 entries, 3 a page).
  const Step walk[] = {{"a", 0, 0}, {"c", 2, 0}, {"d", 3, 1}, {"g", 4, 0}};
  for (const Step& step : walk) {
    const Lines log = &step == walk ? findWord(QStringLiteral("apple")) : findNext();
    EXPECT_EQ(log, Lines{}) << step.reading;
    EXPECT_EQ(selectedCaption(), step.reading);
    EXPECT_EQ(form->topIndex, step.top) << step.reading;
    EXPECT_EQ(form->yomiCaptionPanel->text(), ToQString(step.reading));
    EXPECT_EQ(form->wordsListBox->selectedIndex(), step.word) << step.reading;
    EXPECT_EQ(form->fixWordsEdit->text(), ToQString(form->wordsListBox->itemText(step.word)));
  }
  EXPECT_EQ(findNext(),
            Lines{msg(u8"[apple]は最後まで見つかりませんでした。次は先頭から探します"_sjis)});
  EXPECT_EQ(selectedCaption(), "g");  // page and selection stay
  findNext();
  EXPECT_EQ(selectedCaption(), "a");
  findNext();
  EXPECT_EQ(selectedCaption(), "c");

  // Ctrl+F again offers the last text; the search goes on after the row.
  form->wordsYomiListView->selectOnly(0);  // "c" on the page of c
  EXPECT_EQ(findWord(QStringLiteral("Apple")), Lines{});
  EXPECT_EQ(selectedCaption(), "e");
  EXPECT_EQ(services.textQuestions.back().initial, QStringLiteral("apple"));
  EXPECT_EQ(form->dictList->count(), 7);
  EXPECT_FALSE(form->IsModified());
}

TEST_F(DictWorkTest, FindWordMatchesWholeCharactersOnly) {
  // ア is 83 41 and ヂ 83 61: their second bytes are "A" and "a".
  put({"a\t\x83\x41", "b\t\x83\x61", "c\tx\tA"});
  findWord(QStringLiteral("A"));
  EXPECT_EQ(selectedCaption(), "c");
  EXPECT_EQ(form->wordsListBox->selectedIndex(), 1);
  form->wordsYomiListView->clearSelectionOnly();
  EXPECT_EQ(findWord(QStringLiteral("a")), Lines{msg(u8"[a]を含む単語は辞書にありません"_sjis)});
  EXPECT_EQ(selectedCaption(), "(none)");
}

TEST_F(DictWorkTest, FindWordTakesNoTextItCannotSearchFor) {
  put({"a\tx", "b\ty"});
  form->wordsYomiListView->selectOnly(0);
  struct Case {
    const char* what;
    std::optional<QString> typed;
    Lines log;
  } cases[] = {
      {"cancelled", std::nullopt, {}},
      {"empty", QString(), {}},
      {"a TAB would match across words",
       QStringLiteral("x\ty"),
       {msg(u8"タブ・改行・NULが入っているので探せません"_sjis)}},
      {"a character beyond Shift_JIS and the table",
       QString::fromUtf8("\xF0\x9F\x98\x80"),
       {msg(u8"辞書にない文字が入っているので探せません"_sjis)}},
  };
  for (const Case& c : cases) {
    services.textAnswers.push_back(c.typed);
    form->FindWordMenuItem->trigger();
    EXPECT_EQ(newLog(), c.log) << c.what;
    EXPECT_EQ(selectedCaption(), "a") << c.what;
  }
  // F3 with nothing to search for asks first.
  const std::size_t asked = services.textQuestions.size();
  services.textAnswers.emplace_back(QStringLiteral("y"));
  form->FindNextWordMenuItem->trigger();
  EXPECT_EQ(services.textQuestions.size(), asked + 1);
  EXPECT_EQ(selectedCaption(), "b");
}

TEST_F(DictWorkTest, CtrlFAndF3WorkFromTheBoxesAndLists) {
  ASSERT_TRUE(ShowActive(form));
  put({"a\tx", "b\tx", "c\tx"});
  services.textAnswers.emplace_back(QStringLiteral("x"));
  QTest::keyClick(form->searchEdit, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(services.textQuestions.size(), 1u);
  EXPECT_EQ(selectedCaption(), "a");
  QTest::keyClick(form->wordsListBox, Qt::Key_F3);
  EXPECT_EQ(selectedCaption(), "b");
  QTest::keyClick(form->registEdit, Qt::Key_F3);
  EXPECT_EQ(selectedCaption(), "c");
}

// --- taking in another dictionary ---

TEST_F(DictWorkTest, ImportMergesAFileOfAnotherCodeAsOneEditThatUndoes) {
  const std::string base(u8"かんじ\t漢字\nみる\t見\n"_sjis);
  open(base);
  const Lines before = LinesOf(*form->dictList);
  // EUC-JP: かんじ 幹事 漢字, かん 感.
  EXPECT_EQ(
      import(Hex("A4 AB A4 F3 A4 B8 09 B4 B4 BB F6 09 B4 C1 BB FA 0A A4 AB A4 F3 09 B4 B6 0A")),
      Lines{imported(u8"読み 1 件、単語 2 語を追加"_sjis)});
  const Lines merged{std::string(u8"かん\t感"_sjis), std::string(u8"かんじ\t漢字\t幹事"_sjis),
                     std::string(u8"みる\t見"_sjis)};
  EXPECT_EQ(LinesOf(*form->dictList), merged);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(form->undoStack->count(), 1);
  EXPECT_EQ(services.importDialogs, 1);
  EXPECT_EQ(form->UndoMenuItem->text(), ToQString(u8"元に戻す: 辞書の取り込み(&U)"_sjis));

  form->UndoMenuItem->trigger();
  EXPECT_EQ(LinesOf(*form->dictList), before);
  EXPECT_FALSE(form->IsModified());
  form->RedoMenuItem->trigger();
  EXPECT_EQ(LinesOf(*form->dictList), merged);
  // Saved in the dictionary's own code and the save's order, as yomiku-dict
  // merge writes it.
  EXPECT_EQ(saveAndRead(), std::string(u8"かんじ\t漢字\t幹事\nかん\t感\nみる\t見\n"_sjis));
}

TEST_F(DictWorkTest, ImportReadsAnSkkDictionaryByItsRules) {
  open(std::string(u8"かんじ\t漢字\n"_sjis));
  // EUC-JP: みr /見/ among the okuri-ari entries, かんじ /幹事;注/漢字/.
  const std::string skk = ";; okuri-ari entries.\n" + Hex("A4 DF") + "r /" + Hex("B8 AB") +
                          "/\n;; okuri-nasi entries.\n" + Hex("A4 AB A4 F3 A4 B8") + " /" +
                          Hex("B4 B4 BB F6") + ";" + Hex("C3 ED") + "/" + Hex("B4 C1 BB FA") +
                          "/\n";
  EXPECT_EQ(import(skk), Lines{imported(u8"読み 1 件、単語 2 語を追加"_sjis, u8"SKK辞書 "_sjis)});
  EXPECT_EQ(LinesOf(*form->dictList),
            (Lines{std::string(u8"かんじ\t漢字\t幹事"_sjis), std::string(u8"み\t見"_sjis)}));
}

TEST_F(DictWorkTest, LargeImportUndoesAndRedoesAsAWholeList) {
  open("m\tbase\n");
  std::string other;
  Lines merged;
  for (int i = 0; i < 600; ++i) {
    const std::string line = "r" + std::to_string(1000 + i) + "\tw";
    other += line + "\n";
    merged.push_back(line);
  }
  merged.insert(merged.begin(), "m\tbase");
  import(other);
  EXPECT_EQ(LinesOf(*form->dictList), merged);
  form->wordsYomiListView->selectOnly(1);
  form->registEdit->setText(QStringLiteral("added"));
  form->registWordButton->click();
  EXPECT_EQ(form->undoStack->count(), 2);
  form->UndoMenuItem->trigger();
  form->UndoMenuItem->trigger();
  EXPECT_EQ(LinesOf(*form->dictList), Lines{"m\tbase"});
  EXPECT_EQ(form->wordsYomiListView->rows(), 1);
  form->RedoMenuItem->trigger();
  EXPECT_EQ(LinesOf(*form->dictList), merged);
  form->RedoMenuItem->trigger();
  EXPECT_EQ(form->dictList->line(1), "r1000\tw\tadded");
}

TEST_F(DictWorkTest, ImportKeepsThePageAndTheSelectedEntry) {
  struct Case {
    const char* what;
    std::string other;
    std::int32_t top;  // of the page after the import; the selection stays on f
    int row;
  } cases[] = {
      {"lines before and on the page", "a\t1\nc\t2\ne\t3\nf\tnew\n", 3, 2},
      {"the selected entry pushed off the page", "da\t1\ndb\t2\nf\tnew\n", 3, 1},
  };
  for (const Case& c : cases) {
    startForms();
    form->countPerPage = 3;
    open("b\tx\nd\ty\nf\tz\nh\tw\n");
    form->topIndex = 1;
    form->ShowPage();
    form->wordsYomiListView->selectOnly(1);  // f
    form->wordsListBox->setCurrentRow(0);
    import(c.other);
    EXPECT_EQ(form->topIndex, c.top) << c.what;
    EXPECT_EQ(form->wordsYomiListView->selectedRow(), c.row) << c.what;
    EXPECT_EQ(selectedCaption(), "f") << c.what;
    EXPECT_EQ(form->wordsListBox->items(), (Lines{"z", "new"})) << c.what;
    EXPECT_EQ(form->wordsListBox->selectedIndex(), 0) << c.what;
    form->UndoMenuItem->trigger();
    EXPECT_EQ(form->topIndex, 1) << c.what;
    EXPECT_EQ(selectedCaption(), "f") << c.what;
    EXPECT_EQ(form->wordsListBox->items(), Lines{"z"}) << c.what;
  }
}

TEST_F(DictWorkTest, ImportIntoAWindowWithNoDictionaryAndBack) {
  EXPECT_EQ(import("b\ty\na\tx\n"), Lines{imported(u8"読み 2 件、単語 2 語を追加"_sjis)});
  EXPECT_EQ(LinesOf(*form->dictList), (Lines{"a\tx", "b\ty"}));
  EXPECT_EQ(form->wordsYomiListView->rows(), 2);
  form->UndoMenuItem->trigger();
  EXPECT_TRUE(form->dictList->empty());
  EXPECT_EQ(form->wordsYomiListView->rows(), 0);
  form->RedoMenuItem->trigger();
  EXPECT_EQ(form->wordsYomiListView->rows(), 2);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(DictWorkTest, ImportBringsTheOtherFilesCharactersBeyondShiftJis) {
  open(Hex("E3 81 82 09 F0 9F 98 80 0A"));    // あ⇥😀 in UTF-8
  import(Hex("E3 81 84 09 F0 9F 8D A3 0A"));  // い⇥🍣: another emoji, the same free code
  EXPECT_EQ(ToHex(saveAndRead()), "E3 81 82 09 F0 9F 98 80 0A E3 81 84 09 F0 9F 8D A3 0A");
}

// The codes of an import's characters decide where its lines sort: left in
// the table after an undo, 😀's code from the first import put 😀 before 🐈
// in the second one's lines, and the save wrote them in that order.
TEST_F(DictWorkTest, UndoOfAnImportTakesItsCharactersOutOfTheTable) {
  const std::string base = Hex("E3 81 82 09 62 0A");  // あ⇥b, UTF-8
  const std::string smile = Hex("F0 9F 98 80 09 73 0A");
  const std::string catAndSmile = Hex("F0 9F 90 88 09 63 0A F0 9F 98 80 09 73 0A");
  open(base);
  import(smile);
  form->UndoMenuItem->trigger();
  EXPECT_TRUE(form->charTable->empty());
  form->RedoMenuItem->trigger();
  EXPECT_EQ(ToHex(saveAndRead()), "E3 81 82 09 62 0A F0 9F 98 80 09 73 0A");
  form->UndoMenuItem->trigger();
  import(catAndSmile);
  // As the import into the file as loaded writes it: 🐈 before 😀.
  EXPECT_EQ(ToHex(saveAndRead()), "E3 81 82 09 62 0A F0 9F 90 88 09 63 0A F0 9F 98 80 09 73 0A");
  // Both imports' characters are back after undo and redo through them.
  form->UndoMenuItem->trigger();
  form->RedoMenuItem->trigger();
  EXPECT_EQ(ToQString(form->dictList->line(2)), QString::fromUtf8("\xF0\x9F\x98\x80\ts"));
}

TEST_F(DictWorkTest, ImportThatCannotBeMadeChangesNothing) {
  const std::string euc = Hex("A4 AB A4 F3 A4 B8 09 B4 C1 BB FA 0A");  // かんじ 漢字
  const std::string sjis = Hex("82 A9 82 F1 82 B6 09 8A BF 8E 9A 0D 0A");
  const std::string emoji = Hex("E3 81 88 09 F0 9F 98 80 0A");  // え 😀 in UTF-8
  const std::string_view unheld =
      u8"の読み[え]の U+1F600 は辞書の文字コードで表せないので、何も取り込みませんでした"_sjis;
  struct Case {
    const char* what;
    std::string base;
    std::optional<std::string> other;  // nothing: no such file
    std::string_view error;            // Shift_JIS, a part of the message
  } cases[] = {
      {"an emoji EUC-JP cannot hold", euc, emoji, unheld},
      {"an emoji Shift_JIS cannot hold", sjis, emoji, unheld},
      {"UTF-16", euc, Hex("FF FE 42 30 09 00 42 30 0A 00"), "UTF-16"},
      {"no such file", euc, std::nullopt, u8"は開けません"_sjis},
  };
  for (const Case& c : cases) {
    startForms();
    open(c.base);
    const Lines before = LinesOf(*form->dictList);
    const std::filesystem::path path = scratch / "other";
    std::filesystem::remove(path);
    if (c.other) WriteFileBytes(path, *c.other);
    services.errors.clear();
    services.openAnswers.emplace_back(path);
    form->ImportMenuItem->trigger();
    ASSERT_EQ(services.errors.size(), 1u) << c.what;
    EXPECT_NE(yomiku::platform::FromQStringLossy(services.errors[0]).find(c.error),
              std::string::npos)
        << c.what << ": " << services.errors[0].toStdString();
    EXPECT_EQ(LinesOf(*form->dictList), before) << c.what;
    EXPECT_EQ(form->undoStack->count(), 0) << c.what;
    EXPECT_FALSE(form->IsModified()) << c.what;
  }
  // Cancelled: no error, nothing merged.
  services.errors.clear();
  services.openAnswers.emplace_back(std::nullopt);
  form->ImportMenuItem->trigger();
  EXPECT_TRUE(services.errors.empty());
  EXPECT_EQ(form->undoStack->count(), 0);
}

TEST_F(DictWorkTest, ImportOfAFileCutAtANulAsksFirst) {
  open("a\tx\n");
  const std::string other("b\ty\n\0c\tz\n", 10);
  services.confirmAnswers.push_back(false);
  EXPECT_EQ(import(other), Lines{});
  ASSERT_EQ(services.confirmations.size(), 1u);
  EXPECT_NE(services.confirmations[0].indexOf(ToQString(u8"取り込みますか？"_sjis)), -1);
  EXPECT_EQ(services.busyAtConfirmations, std::vector<int>{0});  // the usual cursor
  EXPECT_EQ(LinesOf(*form->dictList), Lines{"a\tx"});

  services.confirmAnswers.push_back(true);
  EXPECT_EQ(import(other), Lines{imported(u8"読み 1 件、単語 1 語を追加"_sjis)});
  EXPECT_EQ(LinesOf(*form->dictList), (Lines{"a\tx", "b\ty"}));
}

// --- the check for what cmigemo misreads ---

TEST_F(DictWorkTest, CheckStepsThroughTheProblemsAfterTheSelectedRow) {
  namespace dict = yomiku::dictionary;
  put({"a\tx\tx", "b\tok", "c\tdup\tdup", "d\tok", "E\tok", "f\tv\t w", "g\tok"});
  // No row selected: the page's first row is checked too.
  EXPECT_EQ(check(), Lines{msg("[a] " + dict::DescribeProblem(dict::Problem::RepeatedWord, "x"))});
  EXPECT_EQ(selectedCaption(), "a");
  struct Step {
    std::string reading;
    dict::Problem problem;
    std::string detail;
    int word;             // selected in the word list, -1 for none
    const char* fixText;  // in the fix box
  } walk[] = {{"c", dict::Problem::RepeatedWord, "dup", 1, "dup"},
              // A problem of the reading: the fix box as a click on the row
              // leaves it.
              {"E", dict::Problem::CapitalInReading, "E", -1, "dup"},
              {"f", dict::Problem::BlankEdgedWord, " w", 1, " w"}};
  for (const Step& step : walk) {
    EXPECT_EQ(check(), Lines{msg("[" + step.reading + "] " +
                                 dict::DescribeProblem(step.problem, step.detail))});
    EXPECT_EQ(selectedCaption(), step.reading);
    EXPECT_EQ(form->wordsListBox->items(),
              form->wordsYomiListView->words(form->wordsYomiListView->selectedRow()));
    EXPECT_EQ(form->wordsListBox->selectedIndex(), step.word) << step.reading;
    EXPECT_EQ(form->fixWordsEdit->text(), QString::fromLatin1(step.fixText)) << step.reading;
  }

  // A window without a file saves with CR LF, as the settings start.
  EXPECT_EQ(check(), (Lines{msg(u8"最後まで検査しました"_sjis),
                            msg(std::string(u8"[保存の形式] "_sjis) +
                                dict::DescribeProblem(dict::Problem::CrLfBreaks, {}))}));
  EXPECT_EQ(selectedCaption(), "f");
  EXPECT_FALSE(form->IsModified());

  // The word the check selected is the one the fix button replaces.
  form->fixWordsEdit->setText(QStringLiteral("w"));
  form->fixWordsButton->click();
  EXPECT_EQ(form->dictList->line(5), "f\tv\tw");
}

// The load replaced the broken pair and stopped at the NUL: the check names
// both at the file's lines, until a save replaces that file.
TEST_F(DictWorkTest, CheckEndsWithWhatTheLoadTookOutOfTheFile) {
  namespace dict = yomiku::dictionary;
  // かんじ⇥漢字, b⇥x A4 y, あ⇥亜 in EUC-JP, then a NUL.
  std::string file = Hex("A4 AB A4 F3 A4 B8 09 B4 C1 BB FA 0A") + "b\tx\xA4y\n" +
                     Hex("A4 A2 09 B0 A1 0A") + std::string(1, '\0') + "rest";
  open(file);
  const Lines end = {
      msg(u8"最後まで検査しました"_sjis),
      msg(dict::DescribeLoadedFileProblem({2, dict::Problem::InvalidBytes, "EUC-JP", "b"})),
      msg(dict::DescribeLoadedFileProblem({4, dict::Problem::NulByte, "", ""}))};
  EXPECT_EQ(check(), end);
  // Saved elsewhere, the loaded file still holds them.
  saveAndRead();
  newLog();
  EXPECT_EQ(check(), end);
  services.confirmAnswers.push_back(true);  // replace the file loaded in part
  services.saveAnswers.push_back(scratch / "migemo-dict");
  form->SaveMenuItem->trigger();
  newLog();
  EXPECT_EQ(check(), Lines{end[0]});
}

TEST_F(DictWorkTest, CheckEndsWithWhatTheSavedFileWouldHave) {
  namespace dict = yomiku::dictionary;
  const std::string end = msg(u8"最後まで検査しました"_sjis);
  const auto saved = [](dict::Problem problem) {
    return msg(std::string(u8"[保存の形式] "_sjis) + dict::DescribeProblem(problem, {}));
  };
  struct Case {
    const char* what;
    std::string file;
    int returnIndex;  // the save setting: 0 the file's own, 1 CR LF, 2 LF, 3 CR
    Lines log;
  } cases[] = {
      {"LF", "a\tx\n", 0, {end}},
      {"CR LF", "a\tx\r\n", 0, {end, saved(dict::Problem::CrLfBreaks)}},
      {"CR", "a\tx\r", 0, {end, saved(dict::Problem::CrBreaks)}},
      {"LF saved as CR LF", "a\tx\n", 1, {end, saved(dict::Problem::CrLfBreaks)}},
      {"CR LF saved as LF", "a\tx\r\n", 2, {end}},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "a\t\xE3\x81\x82\n",
       0,
       {end, saved(dict::Problem::ByteOrderMark)}},
  };
  for (const Case& c : cases) {
    startForms();
    open(c.file);
    configForm->ReturnCodeComboBox->setCurrentIndex(c.returnIndex);
    form->wordsYomiListView->selectOnly(0);
    EXPECT_EQ(check(), c.log) << c.what;
  }
}

}  // namespace
