// The page view: pages, paging buttons and keys, the search, the word list
// that follows the selected row and the word click.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/forms_fixture.h"
#include "tests/support/key_input.h"

using namespace yomiku::literals;
using yomiku::platform::FromQStringLossy;
using yomiku::platform::ToQString;

namespace {

using Strings = std::vector<std::string>;

// A key pressed and released, as the user types it.
void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

void mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class BrowseTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form->countPerPage = 20;
    form->show();
  }

  // Entries r00 .. r(n-1), each with two words.
  void fill(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string r = (i < 10 ? "r0" : "r") + std::to_string(i);
      form->dictList->add(r + "\t" + r + "-a\t" + r + "-b");
    }
  }
  void fillLines(const Strings& lines) {
    for (const std::string& line : lines) form->dictList->add(line);
  }

  void showAt(std::int32_t top) {
    form->topIndex = top;
    form->ShowPage();
  }
  Strings captions() const {
    Strings list;
    for (int row = 0; row < form->wordsYomiListView->rows(); ++row) {
      list.push_back(form->wordsYomiListView->caption(row));
    }
    return list;
  }
  std::string caption() const { return FromQStringLossy(form->yomiCaptionPanel->text()); }
  const std::vector<std::string>& words() const { return form->wordsListBox->items(); }

  void search(std::string_view text) {
    form->searchEdit->setText(ToQString(text));
    form->searchWordButton->click();
  }
  std::size_t debugCount() const { return debugLines().size(); }
};

TEST_F(BrowseTest, PageShowsItsEntriesAndClampsAtBothEnds) {
  fill(95);
  const struct {
    std::int32_t top;
    std::int32_t shownTop;
  } cases[] = {{0, 0}, {60, 60}, {75, 75}, {80, 75}, {94, 75}, {-5, 0}};
  for (const auto& c : cases) {
    showAt(c.top);
    EXPECT_EQ(form->topIndex, c.shownTop) << c.top;
    ASSERT_EQ(form->wordsYomiListView->rows(), 20) << c.top;
    for (int row = 0; row < 20; ++row) {
      const std::string line(form->dictList->line(c.shownTop + row));
      EXPECT_EQ(form->wordsYomiListView->caption(row), line.substr(0, 3));
      EXPECT_EQ(form->wordsYomiListView->words(row),
                (Strings{line.substr(0, 3) + "-a", line.substr(0, 3) + "-b"}));
    }
  }
  // "次→" from the page at 60 shows the last full page.
  showAt(60);
  form->ShowNextButton->click();
  EXPECT_EQ(form->topIndex, 75);
  EXPECT_EQ(captions().front(), "r75");
  EXPECT_EQ(captions().back(), "r94");
}

TEST_F(BrowseTest, ShortListIsOnePageThatButtonsRebuild) {
  fill(5);
  showAt(0);
  for (QPushButton* button : {form->ShowNextButton, form->ShowPrevButton}) {
    button->click();
    EXPECT_EQ(form->topIndex, 0);
    EXPECT_EQ(captions(), (Strings{"r00", "r01", "r02", "r03", "r04"}));
  }
}

TEST_F(BrowseTest, RowsWithoutWordsAreShownAndLogged) {
  fillLines({"", "a", "b\t", "c\tx"});
  showAt(0);
  EXPECT_EQ(captions(), (Strings{"", "a", "b", "c"}));
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(form->wordsYomiListView->words(row).empty());
  EXPECT_EQ(debugLines(), (Strings{std::string(u8"**MESSAGE** []はアイテムがない"_sjis),
                                   std::string(u8"**MESSAGE** [a]はアイテムがない"_sjis),
                                   std::string(u8"**MESSAGE** [b]はアイテムがない"_sjis)}));
}

TEST_F(BrowseTest, EmptyListShowsNothingAndPagingOnlyLogs) {
  form->wordsYomiListView->addRow("old", {});
  form->ShowNextButton->click();
  form->ShowPrevButton->click();
  const std::string line(u8"**MESSAGE** 調べられてないか、辞書が読み込まれてないので調べない"_sjis);
  EXPECT_EQ(debugLines(), (Strings{line, line}));
  EXPECT_EQ(captions(), Strings{"old"});
  // No row is selected, so the keys do nothing.
  keyClick(form->wordsYomiListView, Qt::Key_Down);
  EXPECT_EQ(debugCount(), 2u);
}

TEST_F(BrowseTest, PagingKeepsTheWordListOfTheLastSelectedRow) {
  fill(95);
  showAt(20);
  form->wordsYomiListView->selectOnly(3);
  EXPECT_EQ(caption(), "r23");
  EXPECT_EQ(words(), (Strings{"r23-a", "r23-b"}));
  EXPECT_EQ(form->wordsListBox->selectedIndex(), -1);
  form->wordsListBox->setCurrentRow(1);

  form->ShowNextButton->click();
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), -1);
  EXPECT_EQ(caption(), "r23");
  EXPECT_EQ(words(), (Strings{"r23-a", "r23-b"}));
  EXPECT_EQ(form->wordsListBox->selectedIndex(), 1);  // the word list was left alone
}

// The keyboard on N = 95, P = 20. The key goes through the list view as the
// user's key does, so the rows expected are what handler and view give
// together.
TEST_F(BrowseTest, KeyboardPagingTable) {
  fill(95);
  const struct {
    Qt::Key key;
    std::int32_t top;  // page shown before
    int row;           // row selected before
    std::int32_t shownTop;
    int shownRow;  // focused and selected afterwards
  } cases[] = {
      {Qt::Key_PageUp, 0, 0, 0, 0},        // first page: rebuilt, row 0
      {Qt::Key_PageUp, 40, 0, 20, 0},      //
      {Qt::Key_PageDown, 40, 19, 60, 19},  //
      {Qt::Key_PageDown, 75, 19, 75, 19},  // last page: rebuilt, last row
      {Qt::Key_Left, 40, 7, 20, 7},        //
      {Qt::Key_Left, 0, 7, 0, 7},          //
      {Qt::Key_Right, 60, 3, 75, 3},       //
      {Qt::Key_Up, 5, 0, 0, 4},            // after a search: entry 4
      {Qt::Key_Up, 19, 0, 0, 18},          //
      {Qt::Key_Up, 40, 0, 20, 19},         // entry 39, last row
      {Qt::Key_Up, 0, 0, 0, 0},            // entry 0 has nothing before it
      {Qt::Key_Down, 60, 19, 75, 5},       // the last page ends at entry 94
      {Qt::Key_Down, 40, 19, 60, 0},       //
      {Qt::Key_Down, 55, 19, 75, 0},       // entry 74: the last page starts after it
      {Qt::Key_Down, 56, 19, 75, 1},       // entry 75
      {Qt::Key_Down, 75, 19, 75, 19},      // entry 94 has nothing after it
      // Not the table's: the list view moves by a row or to an end.
      {Qt::Key_Up, 40, 3, 40, 2},
      {Qt::Key_Down, 40, 5, 40, 6},
      {Qt::Key_Home, 40, 5, 40, 0},
      {Qt::Key_End, 40, 5, 40, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.top << "+" << c.row);
    showAt(c.top);
    form->wordsYomiListView->focusAndSelect(c.row);
    keyClick(form->wordsYomiListView, c.key);
    EXPECT_EQ(form->topIndex, c.shownTop);
    EXPECT_EQ(form->wordsYomiListView->selectedRow(), c.shownRow);
    EXPECT_EQ(form->wordsYomiListView->focusedRow(), c.shownRow);
    const std::string entry(form->dictList->line(c.shownTop + c.shownRow).substr(0, 3));
    EXPECT_EQ(caption(), entry);
    EXPECT_EQ(words(), (Strings{entry + "-a", entry + "-b"}));
  }
}

// Every new page starts with no focused row, however the list got the focus,
// so the first Down lands on row 0 and shows its words; a row the program
// selects is where the keyboard goes on from.
TEST_F(BrowseTest, FirstDownOnANewPageReachesRowZero) {
  fill(95);
  ASSERT_TRUE(ShowActive(form));
  auto* list = form->wordsYomiListView;
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::int32_t top;
    int row;  // selected and focused after one Down
  } cases[] = {
      {"first page, then Tab into the list",
       [&] {
         form->searchEdit->setFocus();
         showAt(0);
         list->setFocus(Qt::TabFocusReason);
       },
       0, 0},
      {"page rebuilt while the list has the focus",
       [&] {
         list->setFocus(Qt::TabFocusReason);
         list->focusAndSelect(7);
         form->ShowNextButton->click();
       },
       20, 0},
      {"search that selects no row",
       [&] {
         search("r505");
         list->setFocus(Qt::TabFocusReason);
       },
       51, 0},
      {"search that selects row 0 of its page",
       [&] {
         search("r30");
         list->setFocus(Qt::TabFocusReason);
       },
       30, 1},
      {"row selected by the program in the middle",
       [&] {
         showAt(40);
         list->setFocus(Qt::OtherFocusReason);
         list->selectOnly(5);
       },
       40, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    keyClick(list, Qt::Key_Down);
    EXPECT_EQ(form->topIndex, c.top);
    EXPECT_EQ(list->selectedRow(), c.row);
    EXPECT_EQ(list->focusedRow(), c.row);
    const std::string entry(form->dictList->line(c.top + c.row).substr(0, 3));
    EXPECT_EQ(caption(), entry);
    EXPECT_EQ(words(), (Strings{entry + "-a", entry + "-b"}));
  }
}

TEST_F(BrowseTest, FirstDownInTheWordListReachesTheFirstWord) {
  fillLines({"a\tone\ttwo"});
  ASSERT_TRUE(ShowActive(form));
  showAt(0);
  form->wordsYomiListView->selectOnly(0);
  form->wordsListBox->setFocus(Qt::TabFocusReason);
  keyClick(form->wordsListBox, Qt::Key_Down);
  EXPECT_EQ(form->wordsListBox->selectedIndex(), 0);
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("one"));
}

// Ctrl+C copies what is selected, as text; with nothing selected the
// clipboard keeps what it held, also when a row or word is current.
TEST_F(BrowseTest, CtrlCCopiesTheSelectedReadingOrWord) {
  const std::string kana(u8"かな"_sjis), word(u8"仮名"_sjis);
  fillLines({"a\tone", kana + "\t" + word + "\tx"});
  showAt(0);
  auto* list = form->wordsYomiListView;
  auto* box = form->wordsListBox;
  QClipboard* clipboard = QApplication::clipboard();
  const auto copied = [&](QWidget* from) {
    clipboard->setText(QStringLiteral("before"));
    keyClick(from, Qt::Key_C, Qt::ControlModifier);
    return clipboard->text();
  };

  EXPECT_EQ(copied(list), QStringLiteral("before"));
  list->selectOnly(1);
  EXPECT_EQ(copied(list), ToQString(kana));
  EXPECT_EQ(copied(box), QStringLiteral("before"));
  box->setCurrentRow(0);
  EXPECT_EQ(copied(box), ToQString(word));
  box->setCurrentRow(1);
  EXPECT_EQ(copied(box), QStringLiteral("x"));
  // The copy changes nothing else.
  EXPECT_EQ(list->selectedRow(), 1);
  EXPECT_EQ(form->topIndex, 0);

  list->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
  list->clearSelectionOnly();
  box->clearSelection();
  EXPECT_EQ(copied(list), QStringLiteral("before"));
  EXPECT_EQ(copied(box), QStringLiteral("before"));
}

TEST_F(BrowseTest, LeftAndRightAfterThePageSizeWasLowered) {
  fill(95);
  showAt(40);
  form->wordsYomiListView->focusAndSelect(15);
  form->countPerPage = 10;
  keyClick(form->wordsYomiListView, Qt::Key_Right);
  EXPECT_EQ(form->topIndex, 50);
  EXPECT_EQ(form->wordsYomiListView->rows(), 10);
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), 9);
  EXPECT_EQ(caption(), "r59");
}

TEST_F(BrowseTest, SearchPagesToTheReadingAndSelectsItsRow) {
  fill(95);
  search("r50");
  EXPECT_EQ(form->topIndex, 50);
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), 0);
  EXPECT_EQ(caption(), "r50");

  // Between r50 and r51: the page starts at r51, no row is the text, and the
  // word list keeps the reading selected before.
  search("r505");
  EXPECT_EQ(form->topIndex, 51);
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), -1);
  EXPECT_EQ(caption(), "r50");

  search("zzz");  // after every reading: the last page
  EXPECT_EQ(form->topIndex, 75);
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), -1);
}

TEST_F(BrowseTest, SearchFindsTheRowWithoutRegardToLetterCase) {
  fillLines({"abc\tx", "abd\ty", std::string(u8"ａｂｃ\tz"_sjis)});
  const struct {
    std::string_view text;
    int row;
  } cases[] = {{"ABC", 0}, {"abd", 1}, {u8"ＡＢＣ"_sjis, 2}, {u8"ａｂｃ"_sjis, 2}, {"ABE", -1}};
  for (const auto& c : cases) {
    form->wordsYomiListView->clearSelectionOnly();
    search(c.text);
    EXPECT_EQ(form->wordsYomiListView->selectedRow(), c.row) << c.text;
  }
}

TEST_F(BrowseTest, SearchBringsTheFoundRowIntoViewInAShortWindow) {
  fill(95);
  form->countPerPage = 100;
  form->resize(542, 300);  // far fewer than a hundred rows fit
  QApplication::processEvents();
  search("r94");  // the last page: r94 is its last row
  const int row = form->wordsYomiListView->selectedRow();
  ASSERT_EQ(row, 94);
  const QRect shown =
      form->wordsYomiListView->visualRect(form->wordsYomiListView->model()->index(row, 0));
  EXPECT_TRUE(form->wordsYomiListView->viewport()->rect().contains(shown));
}

TEST_F(BrowseTest, SearchRefusalsAndTheEmptyList) {
  search("");
  EXPECT_EQ(debugCount(), 0u);  // not even a line

  search("r");
  EXPECT_EQ(debugLines(),
            (Strings{std::string(u8"**MESSAGE** 何も登録されてないですよ"_sjis),
                     std::string(u8"**MESSAGE** 調べられてないか、辞書が読み込まれてない"_sjis)}));

  fill(30);
  showAt(10);
  form->searchEdit->setText(QString(QChar(0x2603)));  // a snowman has no Shift_JIS code
  form->searchWordButton->click();
  EXPECT_EQ(debugLines().back(),
            std::string(u8"**MESSAGE** Shift_JISにない文字が入っているので受け付けません"_sjis));
  EXPECT_EQ(form->topIndex, 10);
}

TEST_F(BrowseTest, EnterReleasedInTheSearchBoxSearches) {
  fill(95);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool searches;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, false, true},
      {Qt::Key_Return, Qt::ShiftModifier, false, true},
      {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, false, true},
      {Qt::Key_Enter, Qt::KeypadModifier, false, true},
      {Qt::Key_Return, Qt::NoModifier, true, false},  // a held key's repeat is no release
      {Qt::Key_A, Qt::NoModifier, false, false},
  };
  for (const auto& c : cases) {
    form->searchEdit->setText(QStringLiteral("r60"));
    showAt(0);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
    QApplication::sendEvent(form->searchEdit, &release);
    EXPECT_EQ(form->topIndex, c.searches ? 60 : 0) << c.key << " " << c.modifiers.toInt();
  }
}

TEST_F(BrowseTest, WordClickFillsTheFixBoxOnlyOnTheUsersChoice) {
  fillLines({"a\tone\ttwo\tthree", "b\tfour"});
  showAt(0);
  form->fixWordsEdit->setText(QStringLiteral("typed"));
  form->wordsYomiListView->selectOnly(0);  // the program fills the word list
  EXPECT_EQ(words(), (Strings{"one", "two", "three"}));
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("typed"));

  QWidget* viewport = form->wordsListBox->viewport();
  const auto itemCentre = [&](int index) {
    return form->wordsListBox->visualItemRect(form->wordsListBox->item(index)).center();
  };
  mouse(viewport, QEvent::MouseButtonPress, itemCentre(1));
  mouse(viewport, QEvent::MouseButtonRelease, itemCentre(1));
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("two"));
  keyClick(form->wordsListBox, Qt::Key_Down);
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("three"));

  // Pressed on one word and released off the list: the word pressed is the
  // one selected, and the one in the box.
  mouse(viewport, QEvent::MouseButtonPress, itemCentre(0));
  mouse(viewport, QEvent::MouseButtonRelease, QPoint(-20, -20));
  EXPECT_EQ(form->wordsListBox->selectedIndex(), 0);
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("one"));

  form->wordsYomiListView->selectOnly(1);
  EXPECT_EQ(words(), Strings{"four"});
  EXPECT_EQ(form->fixWordsEdit->text(), QStringLiteral("one"));
}

}  // namespace
