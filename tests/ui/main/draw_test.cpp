// Row colouring as it is rendered: the lists are grabbed offscreen and the
// colour of each row is read off the image.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <cstdlib>

#include "platform/qt/color_swatch.h"
#include "tests/support/forms_fixture.h"

// Colours print as #rrggbb in failures.
static void PrintTo(const QColor& c, std::ostream* os) {
  *os << c.name().toStdString();
}

namespace {

constexpr std::uint32_t kRed = 0x0000FF;  // colours are 0x00BBGGRR
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kYellow = 0x00FFFF;

class RowColoursTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    configForm->colorOddLineLabel->setColor(kRed);
    configForm->colorEvenLineLabel->setColor(kBlue);
    configForm->colorEmptyLineLabel->setColor(kYellow);
    form->show();
    QApplication::processEvents();
  }

  void setSwitches(bool yomi, bool yomiOddEven, bool yomiEmpty, bool words, bool wordsOddEven) {
    configForm->colorYomiListCheckBox->setChecked(yomi);
    configForm->colorOddEvenYomiListCheckBox->setChecked(yomiOddEven);
    configForm->colorEmptyLineCheckBox->setChecked(yomiEmpty);
    configForm->colorWordsListCheckBox->setChecked(words);
    configForm->colorOddEvenWordsListCheckBox->setChecked(wordsOddEven);
    // Never read while drawing: blank-edged words are marked whatever it says.
    configForm->colorSpaceWordsListCheckBox->setChecked(false);
  }

  // The colour near the right end of each row, away from its text and grid.
  std::vector<QColor> readingRowColours() {
    auto* view = form->wordsYomiListView;
    const QImage image = view->viewport()->grab().toImage();
    std::vector<QColor> colours;
    for (int row = 0; row < view->rows(); ++row) {
      const QRect r = view->visualRect(view->model()->index(row, 0));
      colours.push_back(image.pixelColor(r.right() - 4, r.center().y()));
    }
    return colours;
  }

  std::vector<QColor> wordItemColours() {
    auto* box = form->wordsListBox;
    QApplication::processEvents();  // the list lays its items out later
    const QImage image = box->viewport()->grab().toImage();
    std::vector<QColor> colours;
    for (int i = 0; i < box->itemCount(); ++i) {
      const QRect r = box->visualItemRect(box->item(i));
      colours.push_back(image.pixelColor(r.right() - 4, r.center().y()));
    }
    return colours;
  }

  static QColor rgb(std::uint32_t value) { return yomiku::platform::ResolveColor(value); }
};

TEST_F(RowColoursTest, ReadingListByParityCountedFromOneAndEmptyRows) {
  auto* view = form->wordsYomiListView;
  view->addRow("a", {"x"});
  view->addRow("b", {"y"});
  view->addRow("c", {});  // no words
  view->addRow("d", {"z"});
  const QColor base = view->palette().color(QPalette::Base);
  const QColor red = rgb(kRed), blue = rgb(kBlue), yellow = rgb(kYellow);
  const struct {
    bool yomi, oddEven, empty;
    std::vector<QColor> rows;
  } cases[] = {
      {false, true, true, {base, base, base, base}},  // empty rows unmarked too
      {true, false, false, {red, red, red, red}},    {true, true, false, {red, blue, red, blue}},
      {true, true, true, {red, blue, yellow, blue}}, {true, false, true, {red, red, yellow, red}},
  };
  for (const auto& c : cases) {
    setSwitches(c.yomi, c.oddEven, c.empty, false, false);
    EXPECT_EQ(readingRowColours(), c.rows) << c.yomi << c.oddEven << c.empty;
  }

  // The selected row keeps the list's highlight, which the style shades a
  // little for the focused row; the others keep their colours.
  setSwitches(true, true, true, false, false);
  view->selectOnly(2);
  const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
  const std::vector<QColor> shown = readingRowColours();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], red);
  EXPECT_EQ(shown[1], blue);
  EXPECT_EQ(shown[3], blue);
  const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
  EXPECT_TRUE(near(shown[2].red(), highlight.red()) && near(shown[2].green(), highlight.green()) &&
              near(shown[2].blue(), highlight.blue()))
      << shown[2].name().toStdString() << " for " << highlight.name().toStdString();
}

TEST_F(RowColoursTest, WordListByParityAndBlankEdgedWordsWhateverTheSwitches) {
  auto* box = form->wordsListBox;
  // a, b, " c", メ@ (83 81 40: no full-width space), e + full-width space
  box->setItems({"a", "b", " c", "\x83\x81\x40", "e\x81\x40"});
  const QColor base = box->palette().color(QPalette::Base);
  const QColor red = rgb(kRed), blue = rgb(kBlue), yellow = rgb(kYellow);
  const struct {
    bool words, oddEven;
    std::vector<QColor> items;
  } cases[] = {
      {false, false, {base, base, yellow, base, yellow}},
      {false, true, {base, base, yellow, base, yellow}},
      {true, false, {red, red, yellow, red, yellow}},
      {true, true, {red, blue, yellow, blue, yellow}},
  };
  for (const auto& c : cases) {
    // The reading list's switches are the word list's opposites: each list
    // reads its own.
    setSwitches(!c.words, !c.oddEven, true, c.words, c.oddEven);
    EXPECT_EQ(wordItemColours(), c.items) << c.words << c.oddEven;
  }

  setSwitches(false, false, false, true, true);
  box->setCurrentRow(2);  // a selected blank-edged word shows the highlight
  const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(wordItemColours(), (std::vector<QColor>{red, blue, highlight, blue, yellow}));
}

TEST_F(RowColoursTest, SystemColourValuesShowAsTheirPaletteRole) {
  configForm->colorOddLineLabel->setColor(yomiku::platform::kSystemColorFlag | 15);  // button face
  configForm->colorEvenLineLabel->setColor(yomiku::platform::kWindowBackground);
  form->wordsListBox->setItems({"a", "b"});
  setSwitches(false, false, false, true, true);
  const QPalette p = QApplication::palette();
  EXPECT_EQ(wordItemColours(),
            (std::vector<QColor>{p.color(QPalette::Button), p.color(QPalette::Base)}));
}

TEST_F(RowColoursTest, WordItemsAreSixteenPixelsWithTextTwoPixelsIn) {
  auto* box = form->wordsListBox;
  box->setItems({"\x81\xA1\x81\xA1", "x"});  // ■■
  setSwitches(false, false, false, true, false);
  QApplication::processEvents();
  const QRect r = box->visualItemRect(box->item(0));
  EXPECT_EQ(r.height(), 16);
  EXPECT_EQ(box->visualItemRect(box->item(1)).top(), r.top() + 16);

  const QImage image = box->viewport()->grab().toImage();
  const QColor red = rgb(kRed);
  int firstInk = -1;
  for (int x = r.left(); x < r.right() && firstInk < 0; ++x) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (image.pixelColor(x, y) != red) {
        firstInk = x;
        break;
      }
    }
  }
  // The glyph's own side bearing may add a pixel or two, never take one.
  EXPECT_GE(firstInk, r.left() + 2);
  EXPECT_LE(firstInk, r.left() + 5);
}

}  // namespace
