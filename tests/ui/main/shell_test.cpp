// The main window's frame: start-up state, the debug pane, the About box,
// showing and hiding the pane, and closing.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/forms_fixture.h"

using namespace yomiku::literals;
using yomiku::platform::ToQString;

namespace {

using MainShellTest = FormsTest;

// The form is examined before it is ever shown, so these values come from construction and
// start-up alone, with no show, paint or file load behind them.
TEST_F(MainShellTest, StartsWithEmptyListAndShiftJisCrLfDefaults) {
  // ASSERT stops the test here, because the next line dereferences the list and a null pointer
  // would crash the whole run instead of failing one test.
  ASSERT_NE(form->dictList, nullptr);
  EXPECT_EQ(form->dictList->count(), 0);
  EXPECT_EQ(form->topIndex, 0);
  EXPECT_EQ(form->charCode, yomiku::jconvert::ccSjis);
  EXPECT_EQ(form->returnCode, yomiku::jconvert::rcCrLf);
  EXPECT_EQ(mainForm, form);
  EXPECT_NE(configForm, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("yomiku"));
}

// The designed size is the window's outer size; the frame is known only
// once the window is shown. The user's own size is kept afterwards.
TEST_F(MainShellTest, OuterSizeIsTheDesignedOneFrameIncluded) {
  form->show();
  QApplication::processEvents();
  // frameGeometry() counts the window frame and size() does not, so the difference is what the
  // frame adds. If it were zero, the outer and the client size would be the same and the check
  // below could not tell them apart.
  const QSize frame = form->frameGeometry().size() - form->size();
  ASSERT_FALSE(frame.isNull()) << "the offscreen platform frames its windows";
  EXPECT_EQ(form->frameGeometry().size(), QSize(542, 585));

  // resize() sets the client size without the frame, which is why the later check compares size()
  // and not frameGeometry(). Hiding and showing again proves that the designed size is applied on
  // the first show only and does not overwrite 700 by 640.
  form->resize(700, 640);
  form->hide();
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->size(), QSize(700, 640));
}

// Shrunk as far as it goes, with the lists' smallest and largest fonts and
// both lists full: no control lies over another or outside its panel, every
// button shows its caption, every box four characters, every list a whole
// row and a scroll bar with room for its buttons, and every menu its title.
TEST_F(MainShellTest, AtItsMinimumSizeEveryControlStaysUsable) {
  // The rows go straight into the widgets, not through the dictionary. Forty in each list are
  // meant to overflow it at every font size, so that the vertical scroll bars checked below are
  // visible.
  for (int i = 0; i < 40; ++i) form->wordsYomiListView->addRow("r" + std::to_string(i), {});
  std::vector<std::string> words(40, "w");
  form->wordsListBox->setItems(words);
  form->show();
  for (int fontSize : {9, 24, -30}) {
    SCOPED_TRACE(testing::Message() << "font size " << fontSize);
    configForm->fontSizeSpinEditEx->setValue(fontSize);
    configForm->ApplyButton->click();
    // Each layout learns the new minimum in a turn of the event loop.
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
    // A request for 1 by 1 is raised to the smallest size the window allows, whatever the current
    // font makes that.
    form->resize(1, 1);
    QApplication::processEvents();
    // expandedTo() takes the larger value in each direction: a hint of 500x300 with a set minimum
    // of 400x350 would give 500x350. At any other size the checks below would prove nothing, hence
    // ASSERT.
    ASSERT_EQ(form->size(), form->minimumSizeHint().expandedTo(form->minimumSize()));

    for (QWidget* panel : {form->LeftBottomPanel, form->RightBottomPanel}) {
      const QList<QWidget*> controls = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      ASSERT_FALSE(controls.isEmpty());
      for (QWidget* a : controls) {
        SCOPED_TRACE(a->objectName().toStdString());
        // A child's geometry is in its parent's coordinates, and the panel's rect() starts at 0,0
        // in the same system, so the two compare directly. This holds for direct children only, as
        // does the overlap check between siblings.
        EXPECT_TRUE(panel->rect().contains(a->geometry()));
        for (QWidget* b : controls) {
          if (a == b) continue;
          EXPECT_FALSE(a->geometry().intersects(b->geometry())) << b->objectName().toStdString();
        }
        if (auto* button = qobject_cast<QPushButton*>(a)) {
          // The ampersand marks the shortcut letter and is not drawn, so "登録(&A)" has to be
          // measured as "登録(A)". The 8 added below leaves some pixels for the button's edges.
          const QString caption = button->text().remove(QLatin1Char('&'));
          EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + 8, button->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(a)) {
          // U+3042 is a full-width kana, so four of them need about twice the room of four Latin
          // letters.
          EXPECT_GE(edit->width(),
                    edit->fontMetrics().horizontalAdvance(QString(4, QChar(0x3042))));
        }
      }
    }
    for (QAbstractScrollArea* list :
         std::initializer_list<QAbstractScrollArea*>{form->wordsYomiListView, form->wordsListBox}) {
      SCOPED_TRACE(list->objectName().toStdString());
      // The list view is asked for the height of its row 0, which therefore must exist; the list
      // box draws its items at one fixed height.
      const int row = list == form->wordsYomiListView
                          ? form->wordsYomiListView->rowHeight(0)
                          : yomiku::platform::OwnerDrawListBox::kItemHeight;
      EXPECT_GE(list->viewport()->height(), row);
      const QScrollBar* bar = list->verticalScrollBar();
      EXPECT_TRUE(bar->isVisible());
      EXPECT_GE(bar->height(), bar->minimumSizeHint().height());
    }
    EXPECT_EQ(form->forDebugMemo->height(), 75);
    EXPECT_EQ(form->yomiCaptionPanel->height(), 33);
    for (QMenu* menu : {form->FileMenu, form->ToolMenu, form->HelpMenu}) {
      // actionGeometry() is in the menu bar's coordinates, so a title pushed past the right edge
      // is not contained in the bar's rect.
      EXPECT_TRUE(
          form->menuBar()->rect().contains(form->menuBar()->actionGeometry(menu->menuAction())));
    }
  }
}

TEST_F(MainShellTest, LayoutHasTheControlsWithTheirCaptions) {
  const struct {
    const char* name;
    std::string_view caption;
  } buttons[] = {{"ShowPrevButton", u8"←前"_sjis},        {"ShowNextButton", u8"次→"_sjis},
                 {"searchWordButton", u8"検索"_sjis},     {"addYomiWordButton", u8"登録"_sjis},
                 {"registWordButton", u8"登録(&A)"_sjis}, {"fixWordsButton", u8"修正(&F)"_sjis}};
  for (const auto& b : buttons) {
    // Looking the button up by object name checks the name as well as the caption; a renamed
    // widget gives null here.
    auto* button = form->findChild<QPushButton*>(QString::fromLatin1(b.name));
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->text(), ToQString(b.caption)) << b.name;
  }
  EXPECT_EQ(form->wordsYomiListView->columnWidth(0), 250);
  EXPECT_EQ(form->wordsYomiListView->horizontalHeaderItem(0)->text(), ToQString(u8"読み"_sjis));
  EXPECT_EQ(form->forDebugMemo->height(), 75);
  EXPECT_FALSE(form->forDebugMemo->isReadOnly());
  EXPECT_EQ(form->yomiCaptionPanel->height(), 33);
  EXPECT_EQ(form->LeftBottomPanel->height(), 71);
  EXPECT_EQ(form->RightBottomPanel->height(), 71);
  EXPECT_EQ(form->Splitter1->handleWidth(), 4);
}

TEST_F(MainShellTest, MenuHasEveryItemInOrder) {
  // Flattens a menu into a list with "-" for each separator, so one comparison covers captions,
  // order, separator positions and surplus items.
  const auto captions = [](QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions()) list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
  };
  EXPECT_EQ(form->FileMenu->title(), ToQString(u8"ファイル(&F)"_sjis));
  EXPECT_EQ(captions(form->FileMenu),
            (QStringList{ToQString(u8"ファイルを読み込む(&O)"_sjis),
                         ToQString(u8"辞書を取り込む(&M)..."_sjis), ToQString(u8"保存(&S)"_sjis),
                         QStringLiteral("-"), ToQString(u8"終了(&X)"_sjis)}));
  EXPECT_EQ(form->ToolMenu->title(), ToQString(u8"ツール(&T)"_sjis));
  EXPECT_EQ(
      captions(form->ToolMenu),
      (QStringList{ToQString(u8"変なところを探す(&S)"_sjis), ToQString(u8"単語を探す(&W)..."_sjis),
                   ToQString(u8"次の単語を探す(&N)"_sjis), ToQString(u8"辞書の検査(&K)"_sjis),
                   ToQString(u8"デバッグ窓を表示(&D)"_sjis), QStringLiteral("-"),
                   ToQString(u8"設定(&C)"_sjis)}));
  EXPECT_EQ(form->HelpMenu->title(), ToQString(u8"ヘルプ(&H)"_sjis));
  EXPECT_EQ(captions(form->HelpMenu), QStringList{ToQString(u8"...について(&A)"_sjis)});
  // The File menu has the desktop's shortcuts (desktop_test.cpp), the word
  // search its own (dictwork_test.cpp).
  for (QMenu* menu : {form->ToolMenu, form->HelpMenu}) {
    for (QAction* a : menu->actions()) {
      if (a == form->FindWordMenuItem || a == form->FindNextWordMenuItem) continue;
      EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    }
  }
}

TEST_F(MainShellTest, DebugOutWritesOneLineEach) {
  const std::string prefix(u8"**MESSAGE** "_sjis);
  form->DebugOut("");
  form->DebugOut(u8"ソート中"_sjis);
  form->DebugOut("first\r\nsecond");
  // Each call writes the prefix once: an empty message still gives a line with the prefix alone,
  // and the text with a line break gives two lines, of which only the first is prefixed.
  EXPECT_EQ(debugLines(), (std::vector<std::string>{prefix, prefix + std::string(u8"ソート中"_sjis),
                                                    prefix + "first", "second"}));
}

TEST_F(MainShellTest, DebugOutStartsANewLineAfterTextTheUserTyped) {
  form->DebugOut("one");
  // The typed text has to follow "one" on the last line. Without a fresh line for the next message
  // the pane would read "one typed**MESSAGE** two".
  form->forDebugMemo->moveCursor(QTextCursor::End);
  form->forDebugMemo->insertPlainText(QStringLiteral(" typed"));
  form->DebugOut("two");
  EXPECT_EQ(debugLines(), (std::vector<std::string>{std::string(u8"**MESSAGE** one typed"_sjis),
                                                    std::string(u8"**MESSAGE** two"_sjis)}));
}

TEST_F(MainShellTest, AboutBoxSoundsAndShowsTwoLines) {
  form->AboutMenuItem->trigger();
  EXPECT_EQ(services.questionBeeps, 1);
  ASSERT_EQ(services.informations.size(), 1u);
  EXPECT_EQ(services.informations[0],
            ToQString(u8"手抜きアバウト"_sjis) + QStringLiteral("\nyomiku ver. 0.1.0"));
}

TEST_F(MainShellTest, HiddenPaneKeepsReceivingAndMenuShowsItsState) {
  form->show();
  // The menu item's check mark is read only after this call, here and after the pane is hidden,
  // since the call brings it in line with the pane.
  form->ToolMenuCaptionClick();
  EXPECT_TRUE(form->showDebugWindowMenuItem->isChecked());
  const int listHeight = form->Splitter1->height();

  form->showDebugWindowMenuItem->trigger();
  EXPECT_FALSE(form->forDebugMemo->isVisible());
  form->DebugOut("while hidden");
  // Qt lays the window out again in a posted event; without this turn of the event loop the
  // splitter would still have its old height.
  QApplication::processEvents();
  EXPECT_GT(form->Splitter1->height(), listHeight);  // the columns take the room
  form->ToolMenuCaptionClick();
  EXPECT_FALSE(form->showDebugWindowMenuItem->isChecked());

  form->showDebugWindowMenuItem->trigger();
  EXPECT_TRUE(form->forDebugMemo->isVisible());
  EXPECT_NE(debugText().find("while hidden"), std::string::npos);
}

TEST_F(MainShellTest, ExitWithNothingUnsavedAsksNothingAndReleasesTheList) {
  // With an entry in the list, the silent exit below shows that the modified flag decides whether
  // to ask, not whether the list has contents.
  form->dictList->add("a\tx");
  form->dictList->setModified(false);  // as a load leaves it
  form->show();
  form->ExitMenuItem->trigger();
  EXPECT_FALSE(form->isVisible());
  // Closing leaves the pointer null, so the second close below has to cope without a list.
  EXPECT_EQ(form->dictList, nullptr);
  EXPECT_TRUE(services.confirmations.empty());
  EXPECT_TRUE(services.saveQuestions.empty());
  EXPECT_TRUE(services.errors.empty());
  // A second close releases and saves nothing twice.
  form->close();
  EXPECT_TRUE(services.errors.empty());
}

}  // namespace
