/*
 * Builds the settings dialog in code and carries its font and grid choices over to the main form.
 * The constructor creates the frame and the three pages before it connects the handlers, so the
 * starting values set while building run none of this form's handlers. FormCreate is a separate
 * later step, because it reads a font from the main form and has the main form load its settings.
 * After that the tree picks the page, the colour buttons fill the swatches, and Apply writes to
 * the main form's widgets; OK is Apply followed by closing.
 */
#include "ui/config/config_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "jconvert/sjis_literal.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/hot_track_delegate.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/config/font_name_list.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::platform::ColorSwatch;
using yomiku::platform::ToQString;

// Does not own the dialog: the destructor only clears it.
TconfigForm* configForm = nullptr;

namespace {

// Returns the pointer it was given with its concrete type, so a widget can be created, named and
// assigned in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The caption comes as Shift_JIS bytes, as the _sjis literals give them, and ToQString converts
// it. The parent owns the new box.
QCheckBox* makeCheckBox(std::string_view caption, const char* name, QWidget* parent) {
  return named(new QCheckBox(ToQString(caption), parent), name);
}

QLabel* makeLabel(std::string_view caption, const char* name, QWidget* parent) {
  return named(new QLabel(ToQString(caption), parent), name);
}

// The items keep the order of the list, so the first one has index 0 and starts selected. The box
// is not editable, so the user can only choose among them.
QComboBox* makeDropDownList(std::initializer_list<std::string_view> items, const char* name,
                            QWidget* parent) {
  auto* box = named(new QComboBox(parent), name);
  for (std::string_view item : items) box->addItem(ToQString(item));
  box->setCurrentIndex(0);
  return box;
}

// A page of the page control: the caption the tree's nodes are matched
// against, and a group box of the same caption filling it.
QGroupBox* makePage(std::string_view caption, const char* pageName, const char* boxName,
                    QWidget*& page) {
  // The page has no parent yet; the stacked widget takes it over when buildFrame adds it. It goes
  // out through the reference, while the return value is the box that the controls belong in.
  page = named(new QWidget, pageName);
  // A widget inside a stack shows no title bar, so its window title is free to carry the key that
  // settingTreeViewChange compares.
  page->setWindowTitle(ToQString(caption));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 2, 4, 4);
  auto* box = named(new QGroupBox(ToQString(caption), page), boxName);
  layout->addWidget(box);
  return box;
}

}  // namespace

TconfigForm::TconfigForm(yomiku::platform::UiServices& uiServices, QWidget* parent)
    : QDialog(parent), services(uiServices) {
  setObjectName(QStringLiteral("configForm"));
  setWindowTitle(QStringLiteral("yomiku"));
  setFont(yomiku::platform::FontByPixels(u8"ＭＳ Ｐゴシック"_sjis, 12));
  // Must come before connectHandlers, which uses the pointers that are set in here.
  buildFrame();
  setFixedSize(451, 216);
  move(594, 82);
  connectHandlers();
}

TconfigForm::~TconfigForm() {
  // The check keeps the global intact when the form that dies is not the one it points at.
  if (configForm == this) configForm = nullptr;
}

// Panel1, with the tree and the pages, takes the height that the 38 pixel button strip leaves: 216
// - 38 = 178 pixels. Beside the tree's 113 pixels the pages get 451 - 113 = 338.
void TconfigForm::buildFrame() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  Panel1 = named(new QWidget(this), "Panel1");
  auto* top = new QHBoxLayout(Panel1);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  settingTreeView = named(new QTreeWidget(Panel1), "settingTreeView");
  settingTreeView->setFixedWidth(113);
  settingTreeView->setHeaderHidden(true);
  settingTreeView->setIndentation(19);
  settingTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  yomiku::platform::InstallHotTracking(settingTreeView);
  settingTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Each caption must equal the one its page gives to makePage, character for character. A node
  // whose text matches no page would do nothing when selected.
  for (std::string_view caption : {u8"全般"_sjis, u8"フォント"_sjis, u8"色"_sjis}) {
    settingTreeView->addTopLevelItem(new QTreeWidgetItem(QStringList{ToQString(caption)}));
  }
  // No node is made current here, although the stack already shows its first page. Selecting the
  // first node later therefore still counts as a change.
  settingTreeView->setCurrentItem(nullptr);
  settingTreeView->clearSelection();

  SettingPageControl = named(new QStackedWidget(Panel1), "SettingPageControl");
  SettingPageControl->addWidget(buildGeneralPage());
  SettingPageControl->addWidget(buildFontPage());
  SettingPageControl->addWidget(buildColorPage());
  SettingPageControl->setCurrentIndex(0);
  top->addWidget(settingTreeView);
  top->addWidget(SettingPageControl, 1);

  Panel2 = named(new QWidget(this), "Panel2");
  Panel2->setFixedHeight(38);
  auto* strip = new QHBoxLayout(Panel2);
  strip->setContentsMargins(0, 6, 8, 7);
  strip->setSpacing(6);
  strip->addStretch(1);
  OkBitBtn = named(new QPushButton(QStringLiteral("OK"), Panel2), "OkBitBtn");
  OkBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  // Enter presses OK, unless another push button of the dialog has the focus.
  OkBitBtn->setDefault(true);
  CancelBitBtn2 = named(new QPushButton(QStringLiteral("Cancel"), Panel2), "CancelBitBtn2");
  CancelBitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  ApplyButton = named(new QPushButton(ToQString(u8"適用"_sjis), Panel2), "ApplyButton");
  for (QPushButton* button : {OkBitBtn, CancelBitBtn2, ApplyButton}) {
    button->setFixedSize(75, 25);
    strip->addWidget(button);
  }

  outer->addWidget(Panel1, 1);
  outer->addWidget(Panel2);
}

QWidget* TconfigForm::buildGeneralPage() {
  // makePage sets generalTabSheet through its last parameter, so the member is valid by the time
  // it is returned below. The other two page builders work the same way.
  generalGroupBox = makePage(u8"全般"_sjis, "generalTabSheet", "generalGroupBox", generalTabSheet);
  auto* grid = new QGridLayout(generalGroupBox);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(2);
  cppLabel = makeLabel(u8"個数/ページ"_sjis, "cppLabel", generalGroupBox);
  countPerPageSpinEditEx = named(new TSpinEditEx(generalGroupBox), "countPerPageSpinEditEx");
  // The bounds go in before the value, because TSpinEditEx::Change pulls a number outside them to
  // the nearest bound. With 10 to 100 in place 20 stays as it is, while a typed 5 becomes 10.
  countPerPageSpinEditEx->MinValue = 10;
  countPerPageSpinEditEx->MaxValue = 100;
  countPerPageSpinEditEx->Increment = 1;
  countPerPageSpinEditEx->setValue(20);
  countPerPageSpinEditEx->setFixedWidth(57);
  createBackupFileCheckBox = makeCheckBox(u8"バックアップファイルを作る"_sjis,
                                          "createBackupFileCheckBox", generalGroupBox);
  showGridLineCheckBox =
      makeCheckBox(u8"グリッドを表示する"_sjis, "showGridLineCheckBox", generalGroupBox);
  showDebugMemoCheckBox =
      makeCheckBox(u8"デバッグ用の出力を表示する"_sjis, "showDebugMemoCheckBox", generalGroupBox);
  CharCodeLabel = makeLabel(u8"保存時文字コード"_sjis, "CharCodeLabel", generalGroupBox);
  // Index 0 follows the source file, and 1 to 4 force SJIS, EUC, JIS and UTF-8. Code that goes by
  // the index depends on this order.
  CharCodeComboBox = makeDropDownList({u8"元ファイルに従う(新規はSJIS)"_sjis, u8"常にSJIS"_sjis,
                                       u8"常にEUC"_sjis, u8"常にJIS"_sjis, u8"常にUTF-8"_sjis},
                                      "CharCodeComboBox", generalGroupBox);
  returnCodeLabel = makeLabel(u8"保存時改行コード"_sjis, "returnCodeLabel", generalGroupBox);
  // Index 0 follows the source file, and 1 to 3 force CRLF, LF and CR; the same caution about the
  // order applies.
  ReturnCodeComboBox = makeDropDownList(
      {u8"元ファイルに従う(新規はCRLF)"_sjis, u8"常にCRLF"_sjis, u8"常にLF"_sjis, u8"常にCR"_sjis},
      "ReturnCodeComboBox", generalGroupBox);
  // The box keeps its hint as a note to the reader of the form; it is never
  // shown, so it is no tooltip.
  ReturnCodeComboBox->setProperty("hint", ToQString(u8"遅いのでやめた"_sjis));

  grid->addWidget(cppLabel, 0, 0);
  grid->addWidget(countPerPageSpinEditEx, 0, 1, Qt::AlignLeft);
  // The check boxes span both columns, so their long captions do not widen the label column.
  grid->addWidget(createBackupFileCheckBox, 1, 0, 1, 2);
  grid->addWidget(showGridLineCheckBox, 2, 0, 1, 2);
  grid->addWidget(showDebugMemoCheckBox, 3, 0, 1, 2);
  grid->addWidget(CharCodeLabel, 4, 0);
  grid->addWidget(CharCodeComboBox, 4, 1);
  grid->addWidget(returnCodeLabel, 5, 0);
  grid->addWidget(ReturnCodeComboBox, 5, 1);
  grid->setColumnStretch(1, 1);
  return generalTabSheet;
}

QWidget* TconfigForm::buildFontPage() {
  fontGroupBox = makePage(u8"フォント"_sjis, "fontTabSheet", "fontGroupBox", fontTabSheet);
  auto* rows = new QVBoxLayout(fontGroupBox);
  rows->setContentsMargins(8, 8, 8, 8);
  auto* row = new QHBoxLayout;
  fontNameComboBox = named(new QComboBox(fontGroupBox), "fontNameComboBox");
  // Editable, so that FormCreate can show a face the list does not offer and the user can type
  // one. NoInsert keeps typed names out of the list; ApplyButtonClick reads the current text and
  // finds them all the same.
  fontNameComboBox->setEditable(true);
  fontNameComboBox->setInsertPolicy(QComboBox::NoInsert);
  fontSizeSpinEditEx = named(new TSpinEditEx(fontGroupBox), "fontSizeSpinEditEx");
  // The sign selects the unit, so the two bounds are in different ones: at most 24 points upwards,
  // at most 30 pixels downwards. Zero is allowed and makes ApplyButtonClick take the application
  // font's size.
  fontSizeSpinEditEx->MinValue = -30;
  fontSizeSpinEditEx->MaxValue = 24;
  fontSizeSpinEditEx->Increment = 1;
  fontSizeSpinEditEx->setValue(9);
  fontSizeSpinEditEx->setFixedWidth(49);
  // The example holds at 96 dots per inch: 14 pixels * 72 / 96 = 10.5 points.
  fontSizeSpinEditEx->setToolTip(ToQString(u8"プラスは pt\nマイナスは px\n-14 で 10.5pt"_sjis));
  // Matches the starting value 9. The handler that keeps the label current is not connected yet,
  // so the text has to be right from the start.
  ptpxLabel = makeLabel("pt", "ptpxLabel", fontGroupBox);
  row->addWidget(fontNameComboBox, 1);
  row->addWidget(fontSizeSpinEditEx);
  row->addWidget(ptpxLabel);
  fontAnnotationLabel = makeLabel(u8"(※)負数にすると px になります( -14px = 10.5pt )"_sjis,
                                  "fontAnnotationLabel", fontGroupBox);
  rows->addLayout(row);
  rows->addWidget(fontAnnotationLabel);
  rows->addStretch(1);
  return fontTabSheet;
}

QWidget* TconfigForm::buildColorPage() {
  colorGroupBox = makePage(u8"色"_sjis, "colorTabSheet", "colorGroupBox", colorTabSheet);
  auto* grid = new QGridLayout(colorGroupBox);
  grid->setContentsMargins(8, 2, 8, 2);
  grid->setVerticalSpacing(0);
  grid->setHorizontalSpacing(4);
  colorYomiListCheckBox =
      makeCheckBox(u8"読みに色を着ける"_sjis, "colorYomiListCheckBox", colorGroupBox);
  colorOddEvenYomiListCheckBox =
      makeCheckBox(u8"奇偶行で塗り分け"_sjis, "colorOddEvenYomiListCheckBox", colorGroupBox);
  colorEmptyLineCheckBox =
      makeCheckBox(u8"語句が空なら別の色に"_sjis, "colorEmptyLineCheckBox", colorGroupBox);
  colorWordsListCheckBox =
      makeCheckBox(u8"語句に色を着ける"_sjis, "colorWordsListCheckBox", colorGroupBox);
  colorOddEvenWordsListCheckBox =
      makeCheckBox(u8"奇偶行で塗り分け"_sjis, "colorOddEvenWordsListCheckBox", colorGroupBox);
  colorSpaceWordsListCheckBox = makeCheckBox(u8"空白で開始・終了は別の色に"_sjis,
                                             "colorSpaceWordsListCheckBox", colorGroupBox);
  // The swatch itself stores the chosen colour; FormCreate gives all three their first one.
  const auto swatch = [this](std::string_view caption, const char* name) {
    auto* label = named(new ColorSwatch(ToQString(caption), colorGroupBox), name);
    label->setFixedSize(36, 16);
    return label;
  };
  const auto dots = [this](const char* name) {
    auto* button = named(new QPushButton(QStringLiteral("..."), colorGroupBox), name);
    button->setFixedSize(21, 16);
    return button;
  };
  colorOddLineLabel = swatch(u8"奇数行"_sjis, "colorOddLineLabel");
  colorOddLineButton = dots("colorOddLineButton");
  colorEvenLineLabel = swatch(u8"偶数行"_sjis, "colorEvenLineLabel");
  colorEvenLineButton = dots("colorEvenLineButton");
  colorEmptyLineLabel = swatch(u8"空   行"_sjis, "colorEmptyLineLabel");
  colorEmptyLineButton = dots("colorEmptyLineButton");
  Label2 = makeLabel(u8"(※)色は上で設定したものが使われます"_sjis, "Label2", colorGroupBox);

  // The second and third box of each group sit indented under the first.
  constexpr int kIndent = 16;
  // Captures grid as a pointer copy; kIndent needs no capture, being a constant expression. An
  // indented box is wrapped in a row layout of its own, since a grid cell has no left margin to
  // set.
  const auto check = [grid](QCheckBox* box, int row, bool indented) {
    if (!indented) {
      grid->addWidget(box, row, 0);
      return;
    }
    auto* line = new QHBoxLayout;
    line->addSpacing(kIndent);
    line->addWidget(box, 1);
    grid->addLayout(line, row, 0);
  };
  check(colorYomiListCheckBox, 0, false);
  check(colorOddEvenYomiListCheckBox, 1, true);
  check(colorEmptyLineCheckBox, 2, true);
  check(colorWordsListCheckBox, 3, false);
  check(colorOddEvenWordsListCheckBox, 4, true);
  check(colorSpaceWordsListCheckBox, 5, true);
  // The swatches stand beside rows 0 to 2, the group for the readings. The group for the words in
  // rows 3 to 5 has none of its own, and the note in row 6 says that the colours set above are
  // used.
  grid->addWidget(colorOddLineLabel, 0, 1);
  grid->addWidget(colorOddLineButton, 0, 2);
  grid->addWidget(colorEvenLineLabel, 1, 1);
  grid->addWidget(colorEvenLineButton, 1, 2);
  grid->addWidget(colorEmptyLineLabel, 2, 1);
  grid->addWidget(colorEmptyLineButton, 2, 2);
  grid->addWidget(Label2, 6, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  return colorTabSheet;
}

void TconfigForm::connectHandlers() {
  // The connected lambda takes no arguments, so Qt drops those of the signal, such as the bool of
  // clicked, and one helper serves handlers without parameters.
  const auto on = [this](auto* sender, auto signal, void (TconfigForm::*handler)()) {
    connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  // Not connected through the helper, because this handler needs an argument. The signal passes
  // the new item first and the previous one second; the lambda takes only the new one, which can
  // be null.
  connect(settingTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { guarded([&] { settingTreeViewChange(node); }); });
  on(colorOddLineButton, &QPushButton::clicked, &TconfigForm::colorOddLineButtonClick);
  on(colorEvenLineButton, &QPushButton::clicked, &TconfigForm::colorEvenLineButtonClick);
  on(colorEmptyLineButton, &QPushButton::clicked, &TconfigForm::colorEmptyLineButtonClick);
  on(fontSizeSpinEditEx, &TSpinEditEx::OnChange, &TconfigForm::fontSizeSpinEditExChange);
  on(ApplyButton, &QPushButton::clicked, &TconfigForm::ApplyButtonClick);
  on(OkBitBtn, &QPushButton::clicked, &TconfigForm::OkBitBtnClick);
  on(CancelBitBtn2, &QPushButton::clicked, &TconfigForm::CancelBitBtn2Click);
  const auto beep = [this] { services.beep(); };
  countPerPageSpinEditEx->onBeep = beep;
  fontSizeSpinEditEx->onBeep = beep;
}

// Needs mainForm and its list view, which it uses without a check. The controls get their defaults
// first and LoadSettings runs after them, so the defaults cannot overwrite anything that it loads.
void TconfigForm::FormCreate() {
  const QString face = mainForm->wordsYomiListView->font().family();
  fontNameComboBox->clear();
  fontNameComboBox->addItems(FontNameList(QFontDatabase::families()));
  fontNameComboBox->setCurrentIndex(
      fontNameComboBox->findText(face, Qt::MatchFixedString));  // letter case ignored
  // The face is not in the list: findText gave -1, which left the box without a selection. Putting
  // the name in as text still shows the face in use.
  if (fontNameComboBox->currentIndex() < 0) fontNameComboBox->setEditText(face);
  for (ColorSwatch* swatch : {colorOddLineLabel, colorEvenLineLabel, colorEmptyLineLabel}) {
    swatch->setColor(yomiku::platform::kWindowBackground);
  }
  mainForm->LoadSettings();
  mainForm->ApplyViewSettings();
}

// Finds the page by caption and not by position, so the tree and the stack need not have the same
// order. The first match wins; without one the current page stays.
void TconfigForm::settingTreeViewChange(QTreeWidgetItem* node) {
  // The tree reports null when it is left without a current item.
  if (node == nullptr) return;
  for (int i = 0; i < SettingPageControl->count(); ++i) {
    if (SettingPageControl->widget(i)->windowTitle() == node->text(0)) {
      SettingPageControl->setCurrentIndex(i);
      return;
    }
  }
}

// Shared by the three colour buttons. A picker that returns no value leaves the swatch as it was.
// Nothing here asks the main form to refresh; ApplyButtonClick does that through
// ApplyViewSettings.
void TconfigForm::pickSwatchColor(ColorSwatch* swatch) {
  // A system colour is preset as the colour it shows.
  if (const auto chosen = services.pickColor(this, yomiku::platform::ColorToRgb(swatch->color()))) {
    // Keeps the low 24 bits, the three colour channels, and clears the top byte: 0xFF123456
    // becomes 0x00123456.
    swatch->setColor(*chosen & 0x00FF'FFFFu);
  }
}

void TconfigForm::colorOddLineButtonClick() {
  pickSwatchColor(colorOddLineLabel);
}

void TconfigForm::colorEvenLineButtonClick() {
  pickSwatchColor(colorEvenLineLabel);
}

void TconfigForm::colorEmptyLineButtonClick() {
  pickSwatchColor(colorEmptyLineLabel);
}

// Only the sign counts, so the label is right even for a number not yet pulled into bounds: 99
// gives pt, and so does the 24 that replaces it.
void TconfigForm::fontSizeSpinEditExChange() {
  ptpxLabel->setText(fontSizeSpinEditEx->Value() > 0 ? QStringLiteral("pt") : QStringLiteral("px"));
}

// Changes a copy of each widget's own font and sets it back, so attributes not touched here, such
// as the weight, survive.
void TconfigForm::ApplyButtonClick() {
  // No value means that the typed name has characters Shift_JIS cannot hold. The family then
  // stays, but the size is still applied. An empty name leaves the family alone too, without a
  // message.
  std::optional<std::string> face = yomiku::platform::FromQString(fontNameComboBox->currentText());
  if (!face) {
    mainForm->DebugOut(u8"フォント名にSJISで表せない文字があるので、書体は変えません"_sjis);
  }
  const std::int32_t size = fontSizeSpinEditEx->Value();
  for (QWidget* widget : std::initializer_list<QWidget*>{
           mainForm->wordsYomiListView, mainForm->wordsListBox, mainForm->yomiCaptionPanel}) {
    QFont font = widget->font();
    if (face && !face->empty()) font.setFamily(ToQString(*face));
    if (size > 0) {
      font.setPointSize(size);
    } else if (size < 0) {
      // Qt's pixel size is the em height, the character height without the
      // internal leading that a negative height asks for.
      font.setPixelSize(-size);
    } else {
      // Qt accepts no size of zero, so zero takes the application font's size. A QFont holds its
      // size either in pixels or in points and reports -1 for the other, so the code has to ask
      // which one is set before copying it.
      const QFont standard = QApplication::font();
      if (standard.pixelSize() > 0) {
        font.setPixelSize(standard.pixelSize());
      } else {
        font.setPointSizeF(standard.pointSizeF());
      }
    }
    widget->setFont(font);
  }
  mainForm->ApplyViewSettings();
  // An item view paints on its viewport, so that is the widget to repaint; repaint draws at once,
  // where update would only queue it.
  mainForm->wordsYomiListView->viewport()->repaint();
  mainForm->wordsYomiListView->setGridLines(showGridLineCheckBox->isChecked());
}

void TconfigForm::OkBitBtnClick() {
  // click emits its signal synchronously, so ApplyButtonClick has run, inside its own guarded
  // call, before accept closes the dialog.
  ApplyButton->click();
  accept();
}

void TconfigForm::CancelBitBtn2Click() {
  // The qualified call matters: a plain reject() would reach the override below, which calls this
  // handler again, without end.
  QDialog::reject();
}

void TconfigForm::reject() {
  // Qt calls reject directly and not through connectHandlers, so the guard has to be put on here.
  guarded([this] { CancelBitBtn2Click(); });
}
