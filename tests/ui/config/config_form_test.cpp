// The settings dialog through the forms as the program starts them: its
// frame and pages, the tree, the colour buttons, the size label, Apply, OK,
// Cancel, Esc and Enter.
#include "ui/config/config_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/forms_fixture.h"
#include "tests/support/key_input.h"
#include "ui/config/font_name_list.h"

using namespace yomiku::literals;
using yomiku::platform::ToQString;

namespace {

// Turns a Shift_JIS literal into a QString, so that expected captions are compared with widget
// texts in the same encoding.
QString S(std::string_view sjis) {
  return ToQString(sjis);
}

// Adds modal runs, tree selection and page layout to the started forms. The dialog is looked up
// through configForm at each call, so c() stays right if a test starts the forms anew.
struct ConfigFormTest : FormsTest {
  TconfigForm& c() { return *configForm; }
  // Shows the dialog modally, runs whileShown inside its loop, and returns
  // the dialog's result once whileShown (or a test timeout) has closed it.
  int showModal(std::function<void()> whileShown) {
    // The timer is set before exec but can only fire once exec runs its event loop, when the
    // dialog is already up. Capturing by reference is fine because exec does not return before the
    // dialog has closed.
    QTimer::singleShot(0, configForm, [&] {
      // Noted here because both answers change once the dialog is closed; a test reads wasModal
      // after exec has returned.
      wasModal = configForm->isModal() && configForm->isVisible();
      whileShown();
    });
    // Ends a dialog that whileShown failed to close. The result -1 is neither Accepted nor
    // Rejected, so a test that compares the result fails instead of hanging. With configForm as
    // context, destroying the form also drops a timer still pending.
    QTimer::singleShot(5000, configForm, [] { configForm->done(-1); });
    return configForm->exec();
  }
  // Selects a node as a click would end up doing, through the tree's current item. The caption
  // must match exactly one top-level node. A failed ASSERT leaves only this helper, so the calling
  // test runs on.
  void chooseNode(std::string_view caption) {
    const auto found = c().settingTreeView->findItems(S(caption), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    c().settingTreeView->setCurrentItem(found.front());
  }
  // Lays every page out as it is when shown.
  void layOut() {
    // A stacked widget gives a geometry only to the page in front, so each page is brought forward
    // and the events are processed before a test reads positions. Afterwards the dialog is hidden
    // on its first page again, the state tests expect at the start.
    for (int i = 0; i < c().SettingPageControl->count(); ++i) {
      c().SettingPageControl->setCurrentIndex(i);
      c().show();
      QApplication::processEvents();
    }
    c().hide();
    c().SettingPageControl->setCurrentIndex(0);
  }
  bool wasModal = false;
};

// Checks the frame after layout, since widths and positions mean little before the dialog has been
// shown once.
TEST_F(ConfigFormTest, FrameHasItsSizeTreePagesAndButtons) {
  EXPECT_FALSE(c().isVisible());
  layOut();
  EXPECT_EQ(c().windowTitle(), QStringLiteral("yomiku"));
  EXPECT_EQ(c().size(), QSize(451, 216));
  // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
  EXPECT_EQ(c().minimumSize(), c().maximumSize());
  EXPECT_EQ(c().pos(), QPoint(594, 82));
  EXPECT_EQ(c().font().pixelSize(), 12);
  EXPECT_EQ(c().font().family(), S(u8"ＭＳ Ｐゴシック"_sjis));

  QTreeWidget* tree = c().settingTreeView;
  EXPECT_EQ(tree->width(), 113);
  EXPECT_EQ(tree->indentation(), 19);
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  // The three arrays run in parallel: index i ties a node to its page and its group box, and all
  // three carry the same caption. Adding a page means extending each array and the loop bound.
  const std::string_view captions[] = {u8"全般"_sjis, u8"フォント"_sjis, u8"色"_sjis};
  const QWidget* pages[] = {c().generalTabSheet, c().fontTabSheet, c().colorTabSheet};
  const QGroupBox* boxes[] = {c().generalGroupBox, c().fontGroupBox, c().colorGroupBox};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tree->topLevelItem(i)->text(0), S(captions[i]));
    EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
    EXPECT_EQ(c().SettingPageControl->widget(i), pages[i]);
    EXPECT_EQ(pages[i]->windowTitle(), S(captions[i]));
    EXPECT_EQ(boxes[i]->title(), S(captions[i]));
  }
  // The first page is in front although no node is selected, so the tree must not pick an item by
  // itself while it is filled.
  EXPECT_EQ(tree->currentItem(), nullptr);
  EXPECT_TRUE(tree->selectedItems().isEmpty());
  EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(c().SettingPageControl->currentWidget(), c().generalTabSheet);

  EXPECT_EQ(c().Panel2->height(), 38);
  const QPushButton* buttons[] = {c().OkBitBtn, c().CancelBitBtn2, c().ApplyButton};
  const QString texts[] = {QStringLiteral("OK"), QStringLiteral("Cancel"), S(u8"適用"_sjis)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i]->size(), QSize(75, 25));
    EXPECT_EQ(buttons[i]->text(), texts[i]);
    if (i > 0) {
      EXPECT_LT(buttons[i - 1]->x(), buttons[i]->x());
    }
  }
  // The last button must reach to within about 12 pixels of the panel's right edge: in a panel 400
  // wide, right() has to be 388 or more.
  EXPECT_GE(c().ApplyButton->geometry().right(), c().Panel2->width() - 12);
  EXPECT_TRUE(c().OkBitBtn->isDefault());
  EXPECT_FALSE(c().OkBitBtn->icon().isNull());
  EXPECT_FALSE(c().CancelBitBtn2->icon().isNull());
}

TEST_F(ConfigFormTest, PagesHoldTheirControlsInOrder) {
  // Rows are listed from top to bottom within each page, and the loop below relies on that order.
  // The names are object names, so renaming a widget's object breaks the lookup even if the member
  // keeps its name.
  const struct {
    QWidget* page;
    const char* name;
    std::string_view caption;
  } controls[] = {
      {c().generalTabSheet, "cppLabel", u8"個数/ページ"_sjis},
      {c().generalTabSheet, "createBackupFileCheckBox", u8"バックアップファイルを作る"_sjis},
      {c().generalTabSheet, "showGridLineCheckBox", u8"グリッドを表示する"_sjis},
      {c().generalTabSheet, "showDebugMemoCheckBox", u8"デバッグ用の出力を表示する"_sjis},
      {c().generalTabSheet, "CharCodeLabel", u8"保存時文字コード"_sjis},
      {c().generalTabSheet, "returnCodeLabel", u8"保存時改行コード"_sjis},
      {c().fontTabSheet, "ptpxLabel", "pt"},
      {c().fontTabSheet, "fontAnnotationLabel",
       u8"(※)負数にすると px になります( -14px = 10.5pt )"_sjis},
      {c().colorTabSheet, "colorYomiListCheckBox", u8"読みに色を着ける"_sjis},
      {c().colorTabSheet, "colorOddEvenYomiListCheckBox", u8"奇偶行で塗り分け"_sjis},
      {c().colorTabSheet, "colorEmptyLineCheckBox", u8"語句が空なら別の色に"_sjis},
      {c().colorTabSheet, "colorOddLineLabel", u8"奇数行"_sjis},
      {c().colorTabSheet, "colorEvenLineLabel", u8"偶数行"_sjis},
      {c().colorTabSheet, "colorEmptyLineLabel", u8"空   行"_sjis},
      {c().colorTabSheet, "colorWordsListCheckBox", u8"語句に色を着ける"_sjis},
      {c().colorTabSheet, "colorOddEvenWordsListCheckBox", u8"奇偶行で塗り分け"_sjis},
      {c().colorTabSheet, "colorSpaceWordsListCheckBox", u8"空白で開始・終了は別の色に"_sjis},
      {c().colorTabSheet, "Label2", u8"(※)色は上で設定したものが使われます"_sjis},
  };
  layOut();
  const QWidget* previous = nullptr;
  for (const auto& control : controls) {
    // Searching from the page rather than from the dialog also proves that the control sits on
    // that page.
    auto* widget = control.page->findChild<QWidget*>(QString::fromLatin1(control.name));
    ASSERT_NE(widget, nullptr) << control.name;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) text = box->text();
    EXPECT_EQ(text, S(control.caption)) << control.name;
    // Top to bottom within a page; the swatches stand in a column of their own.
    const bool swatch = QByteArray(control.name).endsWith("LineLabel");
    // Positions are compared only between neighbours with the same parent, because y is relative
    // to the parent. colorWordsListCheckBox starts a new group and is not held against the row
    // before it, but the rows after it are measured from it.
    if (previous && previous->parentWidget() == widget->parentWidget() && !swatch &&
        !QByteArray(control.name).startsWith("colorWords")) {
      EXPECT_GE(widget->y(), previous->y()) << control.name;
    }
    // A swatch never becomes the reference, so the next check box is compared with the last
    // control outside the swatch column.
    if (!swatch) previous = widget;
  }
  for (auto* swatch : {c().colorOddLineLabel, c().colorEvenLineLabel, c().colorEmptyLineLabel}) {
    EXPECT_EQ(swatch->size(), QSize(36, 16));
    EXPECT_TRUE(swatch->autoFillBackground());
  }
  EXPECT_LT(c().colorOddLineLabel->y(), c().colorEvenLineLabel->y());
  EXPECT_LT(c().colorEvenLineLabel->y(), c().colorEmptyLineLabel->y());
  EXPECT_GT(c().colorOddLineButton->x(), c().colorOddLineLabel->x());
  EXPECT_EQ(c().colorOddLineButton->text(), QStringLiteral("..."));

  // Collects the entries in order, so one comparison covers their number, texts and sequence.
  const auto items = [](QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
  };
  EXPECT_FALSE(c().CharCodeComboBox->isEditable());
  EXPECT_EQ(items(c().CharCodeComboBox),
            (QStringList{S(u8"元ファイルに従う(新規はSJIS)"_sjis), S(u8"常にSJIS"_sjis),
                         S(u8"常にEUC"_sjis), S(u8"常にJIS"_sjis), S(u8"常にUTF-8"_sjis)}));
  EXPECT_FALSE(c().ReturnCodeComboBox->isEditable());
  EXPECT_EQ(items(c().ReturnCodeComboBox),
            (QStringList{S(u8"元ファイルに従う(新規はCRLF)"_sjis), S(u8"常にCRLF"_sjis),
                         S(u8"常にLF"_sjis), S(u8"常にCR"_sjis)}));
  EXPECT_TRUE(c().ReturnCodeComboBox->toolTip().isEmpty());
  EXPECT_EQ(c().CharCodeComboBox->currentIndex(), 0);
  EXPECT_EQ(c().ReturnCodeComboBox->currentIndex(), 0);

  EXPECT_TRUE(c().fontNameComboBox->isEditable());
  EXPECT_GT(c().fontSizeSpinEditEx->x(), c().fontNameComboBox->x());
  EXPECT_GT(c().ptpxLabel->x(), c().fontSizeSpinEditEx->x());
  EXPECT_EQ(c().fontSizeSpinEditEx->toolTip(),
            S(u8"プラスは pt\nマイナスは px\n-14 で 10.5pt"_sjis));
  // The bounds checked here are the ones typing is held to. The font size range reaches below zero
  // because negative values mean pixels.
  EXPECT_EQ(c().countPerPageSpinEditEx->MinValue, 10);
  EXPECT_EQ(c().countPerPageSpinEditEx->MaxValue, 100);
  EXPECT_EQ(c().fontSizeSpinEditEx->MinValue, -30);
  EXPECT_EQ(c().fontSizeSpinEditEx->MaxValue, 24);
}

// The names are sorted with letters folded to lower case, which puts "_x" before "abc". "!bang"
// and "#hash" then lead the list and are dropped up to "9P", the first name starting with a letter
// or digit. "@a" and "_x" come later and stay.
TEST(FontNameListTest, SortsWithoutCaseAndDropsLeadingEntriesThatAreNoLetterOrDigit) {
  const QString gothic = ToQString(u8"ＭＳ ゴシック"_sjis);
  EXPECT_EQ(FontNameList({QStringLiteral("Bar"), gothic, QStringLiteral("_x"),
                          QStringLiteral("abc"), QStringLiteral("!bang"), QStringLiteral("zed"),
                          QStringLiteral("#hash"), QStringLiteral("9P"), QStringLiteral("@a")}),
            (QStringList{QStringLiteral("9P"), QStringLiteral("@a"), QStringLiteral("_x"),
                         QStringLiteral("abc"), QStringLiteral("Bar"), QStringLiteral("Default"),
                         QStringLiteral("zed"), gothic}));
  EXPECT_EQ(FontNameList({}), QStringList{QStringLiteral("Default")});
  // "Default" takes part in the sorting before anything is dropped: "@x" stands ahead of it and
  // goes, while "~y" sorts behind it and is kept.
  EXPECT_EQ(FontNameList({QStringLiteral("@x"), QStringLiteral("~y")}),
            (QStringList{QStringLiteral("Default"), QStringLiteral("~y")}));
}

// The list depends on the fonts installed, so only its shape is checked: "Default" is in it and
// the first entry starts with an ASCII letter or digit.
TEST_F(ConfigFormTest, FontListIsFilledAndTheBoxShowsTheSettingsFace) {
  QComboBox* box = c().fontNameComboBox;
  ASSERT_GT(box->count(), 0);
  EXPECT_GE(box->findText(QStringLiteral("Default"), Qt::MatchExactly), 0);
  EXPECT_EQ(FontNameList({}).size(), 1);
  const QChar first = box->itemText(0).front();
  EXPECT_TRUE(first.unicode() < 0x80 && first.isLetterOrNumber());
  // An editable box reports its edit text, so the face can show here whether or not the list
  // contains it.
  EXPECT_EQ(box->currentText(), S(u8"ＭＳ ゴシック"_sjis));
}

TEST_F(ConfigFormTest, TreeChoosesThePageByCaption) {
  chooseNode(u8"色"_sjis);
  EXPECT_EQ(c().SettingPageControl->currentWidget(), c().colorTabSheet);
  chooseNode(u8"フォント"_sjis);
  EXPECT_EQ(c().SettingPageControl->currentWidget(), c().fontTabSheet);
  // A tree can report that no node is current, so null has to be accepted. A caption that matches
  // no page must likewise leave the font page in front.
  c().settingTreeViewChange(nullptr);
  QTreeWidgetItem stranger(QStringList{QStringLiteral("other")});
  c().settingTreeViewChange(&stranger);
  EXPECT_EQ(c().SettingPageControl->currentWidget(), c().fontTabSheet);
}

// Hot tracking: the node under the mouse is drawn apart from the others and
// goes back to its look when the mouse leaves; choosing still takes a click.
TEST_F(ConfigFormTest, NodeUnderTheMouseIsHighlighted) {
  layOut();
  c().show();
  QApplication::processEvents();
  QTreeWidget* tree = c().settingTreeView;
  QWidget* viewport = tree->viewport();
  // The second node is used because its page is not in front: a hover that wrongly chose it would
  // move the page index away from 0.
  const QRect node = tree->visualItemRect(tree->topLevelItem(1));
  const auto look = [&] { return viewport->grab(node).toImage(); };
  // Sends a hover event and a plain mouse move, as a real pointer would cause both. No button is
  // held, so nothing here counts as a click.
  const auto hover = [&](QEvent::Type type, QPoint at) {
    QHoverEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), QPointF(-1, -1));
    QApplication::sendEvent(viewport, &event);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QApplication::processEvents();
  };
  const QImage plain = look();
  hover(QEvent::HoverEnter, node.center());
  EXPECT_NE(look(), plain);
  EXPECT_EQ(tree->currentItem(), nullptr);
  EXPECT_EQ(c().SettingPageControl->currentIndex(), 0);
  hover(QEvent::HoverLeave, QPoint(-1, -1));
  EXPECT_EQ(look(), plain);
}

// Both runs use the same form object, so the page and the tree selection survive the first
// closing. Cancel does not put them back.
TEST_F(ConfigFormTest, ThePageLastChosenIsShownAgain) {
  EXPECT_EQ(showModal([&] {
              EXPECT_EQ(c().SettingPageControl->currentWidget(), c().generalTabSheet);
              chooseNode(u8"色"_sjis);
              c().CancelBitBtn2->click();
            }),
            QDialog::Rejected);
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(c().isVisible());
  showModal([&] {
    EXPECT_EQ(c().SettingPageControl->currentWidget(), c().colorTabSheet);
    EXPECT_EQ(c().settingTreeView->currentItem()->text(0), S(u8"色"_sjis));
    c().CancelBitBtn2->click();
  });
}

TEST_F(ConfigFormTest, ColourButtonsPresetThePickerAndKeepItsAnswer) {
  // The labels keep kWindowBackground itself, while the picker is handed the RGB value it resolves
  // to. Hence the two different expectations for an untouched colour below.
  const std::uint32_t background =
      yomiku::platform::ColorToRgb(yomiku::platform::kWindowBackground);
  // Each click uses up one answer in order, and nullopt stands for a cancelled picker. Once the
  // answers run out a click counts as cancelled too, which the even line button relies on.
  services.colorAnswers = {0x00123456u, std::nullopt};
  c().colorOddLineButton->click();
  EXPECT_EQ(c().colorOddLineLabel->color(), 0x00123456u);
  c().colorOddLineButton->click();  // cancelled
  EXPECT_EQ(c().colorOddLineLabel->color(), 0x00123456u);
  services.colorAnswers = {0x00ABCDEFu};
  c().colorEmptyLineButton->click();
  EXPECT_EQ(c().colorEmptyLineLabel->color(), 0x00ABCDEFu);
  c().colorEvenLineButton->click();  // cancelled
  EXPECT_EQ(c().colorEvenLineLabel->color(), yomiku::platform::kWindowBackground);
  // One entry per click: the odd line starts from the background and then from its new colour
  // 0x00123456, while the empty and even lines both start from the background.
  EXPECT_EQ(services.pickedFrom,
            (std::vector<std::uint32_t>{background, 0x00123456u, background, background}));
}

TEST_F(ConfigFormTest, SizeLabelFollowsEveryChangeOfTheSize) {
  const struct {
    const char* text;
    const char* label;
  } cases[] = {{"-", "px"}, {"1", "pt"}, {"0", "px"}, {"-14", "px"}, {"", "px"}, {"24", "pt"}};
  for (const auto& k : cases) {
    // Going through "5" first makes every case a real change of text and sets the label to "pt",
    // so a "px" afterwards can only come from the text under test. Only numbers above zero give
    // "pt".
    c().fontSizeSpinEditEx->edit()->setText(QStringLiteral("5"));
    c().fontSizeSpinEditEx->edit()->setText(QString::fromLatin1(k.text));
    EXPECT_EQ(c().ptpxLabel->text(), QString::fromLatin1(k.label)) << k.text;
  }
}

// Works through the three meanings of the size, negative, positive and zero, on the same widgets.
// Each step builds on the fonts the previous one left, so their order matters.
TEST_F(ConfigFormTest, ApplySetsFaceAndSizeOfTheThreeFontsAndTheView) {
  QWidget* targets[] = {form->wordsYomiListView, form->wordsListBox, form->yomiCaptionPanel};
  // A face that is not installed serves as well, since QFont::family returns the name asked for
  // and not the one the system substitutes.
  c().fontNameComboBox->setEditText(QStringLiteral("No Such Face"));
  // A negative size is taken as pixels without its sign, so -14 must arrive as a pixelSize of 14.
  c().fontSizeSpinEditEx->setValue(-14);
  c().countPerPageSpinEditEx->setValue(37);
  c().showGridLineCheckBox->setChecked(true);
  // Remembered because Apply may change only face and size; the weight of the word list's font has
  // to come through untouched.
  const bool bold = form->wordsListBox->font().bold();
  c().ApplyButton->click();
  for (QWidget* w : targets) {
    EXPECT_EQ(w->font().family(), QStringLiteral("No Such Face")) << w->objectName().toStdString();
    EXPECT_EQ(w->font().pixelSize(), 14);
  }
  EXPECT_EQ(form->wordsListBox->font().bold(), bold);
  EXPECT_EQ(form->countPerPage, 37);
  EXPECT_TRUE(form->wordsYomiListView->gridLines());

  // Positive sizes are points; an empty face leaves the faces alone.
  c().fontNameComboBox->setEditText(QString());
  c().fontSizeSpinEditEx->setValue(12);
  c().ApplyButtonClick();
  for (QWidget* w : targets) {
    EXPECT_EQ(w->font().family(), QStringLiteral("No Such Face"));
    EXPECT_EQ(w->font().pointSize(), 12);
  }
  // Zero is the platform's default size.
  c().fontSizeSpinEditEx->setValue(0);
  c().ApplyButtonClick();
  const QFont standard = QApplication::font();
  for (QWidget* w : targets) {
    // QFont keeps its size either in pixels or in points and returns -1 for the unit not in use,
    // so the comparison follows the unit of the default font.
    if (standard.pixelSize() > 0) {
      EXPECT_EQ(w->font().pixelSize(), standard.pixelSize());
    } else {
      EXPECT_EQ(w->font().pointSizeF(), standard.pointSizeF());
    }
  }
}

// The name mixes an accented Latin letter with a Thai one, neither of which Shift_JIS can encode.
// The old face must stay, and the refusal leaves exactly one line in the debug pane.
TEST_F(ConfigFormTest, FaceThatShiftJisCannotHoldIsRefusedWithALine) {
  c().fontNameComboBox->setEditText(QStringLiteral("Face \u00E9\u0E01"));
  c().ApplyButtonClick();
  EXPECT_EQ(form->wordsYomiListView->font().family(), S(u8"ＭＳ ゴシック"_sjis));
  EXPECT_EQ(debugLines().size(), 1u);
}

TEST_F(ConfigFormTest, OkAppliesAndCloses) {
  EXPECT_EQ(showModal([&] {
              c().countPerPageSpinEditEx->setValue(42);
              c().OkBitBtn->click();
            }),
            QDialog::Accepted);
  EXPECT_EQ(form->countPerPage, 42);
  EXPECT_FALSE(c().isVisible());
}

// The key goes to the inner line edit, as it would with the focus there, and has to travel on to
// the default button. The beep count shows that the size box did not answer Enter with an error
// sound.
TEST_F(ConfigFormTest, EnterInTheSizeBoxPressesOk) {
  EXPECT_EQ(showModal([&] {
              c().countPerPageSpinEditEx->setValue(55);
              c().fontSizeSpinEditEx->edit()->setFocus();
              PressKey(c().fontSizeSpinEditEx->edit(), Qt::Key_Return, QStringLiteral("\r"));
            }),
            QDialog::Accepted);
  EXPECT_EQ(form->countPerPage, 55);
  EXPECT_EQ(services.beeps, 0);
}

// Closing without OK leaves the main form alone but also keeps what was typed in the dialog, so
// the next showing starts from the edited value.
TEST_F(ConfigFormTest, CancelEscAndCloseRestoreNothing) {
  const std::function<void()> closers[] = {
      [&] { c().CancelBitBtn2->click(); },
      [&] { PressKey(c().countPerPageSpinEditEx->edit(), Qt::Key_Escape); },
      [&] { c().close(); },
  };
  // Each round uses a new number, 30, 31 and 32, so a value kept from the round before cannot pass
  // for the current one. countPerPage stays at its initial 20 throughout.
  int value = 30;
  for (const auto& closeIt : closers) {
    EXPECT_EQ(showModal([&] {
                c().countPerPageSpinEditEx->setValue(value);
                closeIt();
              }),
              QDialog::Rejected);
    EXPECT_EQ(c().countPerPageSpinEditEx->Value(), value);
    EXPECT_EQ(form->countPerPage, 20);  // not applied
    ++value;
  }
}

}  // namespace
