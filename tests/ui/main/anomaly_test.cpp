// The search for suspicious entries through the Tools menu: where it starts,
// the page it builds and the row it selects, and what it logs.
#include <QAction>
#include <QLineEdit>

#include "jconvert/sjis_literal.h"
#include "tests/support/forms_fixture.h"

using namespace yomiku::literals;

namespace {

using Lines = std::vector<std::string>;

std::string msg(std::string_view text) {
  return std::string(u8"**MESSAGE** "_sjis) + std::string(text);
}

const std::string kSearching = msg(u8"おかしなところを探してみます…"_sjis);
const std::string kEnd = msg(u8"最後まで検索したかも"_sjis);

std::string found(std::string_view reading) {
  return msg(std::string(reading) + std::string(u8"に異常あり"_sjis));
}

class AnomalyTest : public FormsTest {
 protected:
  void load(const Lines& lines) {
    for (const std::string& line : lines) form->dictList->add(line);
    form->topIndex = 0;
    form->ShowPage();
    newLog();
  }
  // One use of the menu item; the lines it logged.
  Lines search() {
    form->searchNextErrorMenuItem->trigger();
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

 private:
  std::size_t seen_ = 0;
};

TEST_F(AnomalyTest, WalksForwardOneAnomalyPerUseThenReportsTheEnd) {
  const std::string fullWidth(u8"　"_sjis);
  load({
      "a\tclean",
      "b" + fullWidth + "\tclean",  // the reading counts
      "c\tx y\t\tz",                // a blank inside and an empty word do not
      "d\tx\ty ",
      "e\t\x83\x81\x40",  // メ@: its 81 40 is no full-width space
      "f\t" + fullWidth + "y",
      "g\tclean",
  });
  form->wordsYomiListView->selectOnly(0);
  const std::string walk[] = {"b" + fullWidth, "d", "f"};
  for (const std::string& reading : walk) {
    EXPECT_EQ(search(), (Lines{kSearching, found(reading)}));
    EXPECT_EQ(selectedCaption(), reading);
    EXPECT_EQ(form->wordsListBox->items(),
              form->wordsYomiListView->words(form->wordsYomiListView->selectedRow()));
  }
  EXPECT_EQ(search(), (Lines{kSearching, kEnd}));
  EXPECT_EQ(selectedCaption(), "f");  // page and selection stay
  EXPECT_EQ(form->dictList->count(), 7);
}

TEST_F(AnomalyTest, WithNoRowSelectedTheFirstRowIsExaminedToo) {
  load({" a\tx", "b\ty"});
  EXPECT_EQ(search(), (Lines{kSearching, found(" a")}));
  EXPECT_EQ(selectedCaption(), " a");
  EXPECT_EQ(search(), (Lines{kSearching, kEnd}));
}

TEST_F(AnomalyTest, FromTheLastEntryOnlyTheEndIsReported) {
  load({"a\tx", "b\ty ", "c\tz "});
  form->wordsYomiListView->selectOnly(2);
  EXPECT_EQ(search(), Lines{kEnd});
  form->wordsYomiListView->selectOnly(0);
  EXPECT_EQ(search(), (Lines{kSearching, found("b")}));
  EXPECT_EQ(search(), (Lines{kSearching, found("c")}));
  EXPECT_EQ(search(), Lines{kEnd});  // the third anomaly was the last entry
}

TEST_F(AnomalyTest, ThePageIsBuiltAroundTheEntryFound) {
  Lines many;
  for (int i = 0; i < 50; ++i)
    many.push_back(std::to_string(100 + i) + (i == 30 || i == 45 ? "\tw " : "\tw"));
  load(many);
  ASSERT_EQ(form->countPerPage, 20);
  EXPECT_EQ(search(), (Lines{kSearching, found("130")}));
  EXPECT_EQ(form->topIndex, 30);
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), 0);
  EXPECT_EQ(search(), (Lines{kSearching, found("145")}));
  EXPECT_EQ(form->topIndex, 30);  // the last page
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), 15);
}

TEST_F(AnomalyTest, CorrectingTheWordGoesOnAfterTheCorrectedEntry) {
  load({"a\tx ", "b\ty ", "c\tz"});
  ASSERT_EQ(search(), (Lines{kSearching, found("a")}));
  form->wordsListBox->setCurrentRow(0);
  form->fixWordsEdit->setText(QStringLiteral("x"));
  form->fixWordsButtonClick();
  ASSERT_EQ(form->dictList->line(0), "a\tx");
  EXPECT_EQ(selectedCaption(), "a");
  EXPECT_EQ(search(), (Lines{kSearching, found("b")}));
}

TEST_F(AnomalyTest, WithEveryRowOfThePageDeletedItStartsAtTheFirstIndexOfThePage) {
  Lines many;
  for (int i = 0; i < 30; ++i) many.push_back(std::to_string(100 + i) + (i == 5 ? "\tw " : "\tw"));
  load(many);
  form->ShowNextButtonClick();  // entries 10 to 29
  ASSERT_EQ(form->topIndex, 10);
  form->wordsYomiListView->clearRows();
  EXPECT_EQ(search(), (Lines{kSearching, kEnd}));  // 105 lies before the page
  form->ShowPrevButtonClick();
  form->wordsYomiListView->clearRows();
  EXPECT_EQ(search(), (Lines{kSearching, found("105")}));
}

// Rows are found by caption without regard to case; the walk must still
// select the entry it found, or the next use would find it again for ever.
TEST_F(AnomalyTest, AReadingDifferingOnlyInCaseDoesNotStopTheWalk) {
  load({"ABC\tx", "abc\t y"});
  EXPECT_EQ(search(), (Lines{kSearching, found("abc")}));
  EXPECT_EQ(selectedCaption(), "abc");
  EXPECT_EQ(search(), Lines{kEnd});
}

TEST_F(AnomalyTest, AnEmptyListOrARowWithoutEntryChangesNothing) {
  EXPECT_TRUE(search().empty());
  load({"a\tx "});
  form->wordsYomiListView->clearRows();
  form->wordsYomiListView->addRow("zz", {});
  form->wordsYomiListView->selectOnly(0);
  EXPECT_EQ(search(), Lines{msg(u8"[zz]は辞書に見つからないので何もしません"_sjis)});
  EXPECT_EQ(form->topIndex, 0);
}

}  // namespace
