/*
 * Builds the main window in code and handles its start, its closing, the menu commands around the
 * settings dialog and the debug pane, and the debug output. The constructor creates the widgets
 * and the menu, then connects them; the entry list and the character table come only with
 * FormCreate, which must run before anything searches the list. Closing goes through closeEvent,
 * which may ask first and then runs FormClose once. Messages end up in DebugOutAll, which appends
 * them to the pane in one edit. The last methods pass their work on to the dictionary core.
 */
#include "ui/main/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QUndoStack>
#include <QVBoxLayout>
#include <limits>

#include "dictionary/reading_order.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/qt/enter_presses.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/outer_size.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/config/config_form.h"

using namespace yomiku::literals;
using yomiku::platform::FontByPixels;
using yomiku::platform::ToQString;

// Does not own the window; the destructor clears it if it still points there.
TmainForm* mainForm = nullptr;

namespace {

constexpr std::string_view kGothic = u8"ＭＳ ゴシック"_sjis;

QPushButton* makeButton(std::string_view caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(ToQString(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Keeps a button from taking Enter as an automatic default; connectHandlers ties Enter to the
  // edit boxes instead.
  button->setAutoDefault(false);
  return button;
}

QLineEdit* makeEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // Qt keeps 32,767 characters and drops the rest of a paste without a word.
  // An entry line holds far more than any edit box; what it cannot hold is
  // refused as too large when the command runs.
  edit->setMaxLength(std::numeric_limits<int>::max());
  return edit;
}

// A side dragged below its minimum snaps shut, as the platform's splitters
// do.
QSplitter* makeSplitter(Qt::Orientation orientation, const char* name, QWidget* parent) {
  auto* splitter = new QSplitter(orientation, parent);
  splitter->setObjectName(QString::fromLatin1(name));
  splitter->setHandleWidth(4);
  splitter->setChildrenCollapsible(true);
  return splitter;
}

QWidget* makePanel(const char* name, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

// The panels under the two lists: two rows of controls, 71 pixels in all.
QWidget* makeTwoRowPanel(const char* name, QWidget* parent, std::initializer_list<QWidget*> first,
                         std::initializer_list<QWidget*> second, QWidget* firstStretch,
                         QWidget* secondStretch) {
  QWidget* panel = makePanel(name, parent);
  // The rows need 2 + 28 + 4 + 28 + 2 = 64 pixels with their margins and spacing, so they fit into
  // 71. Raising the row height means checking this sum.
  panel->setFixedHeight(71);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(4);
  // The pairs copy only the initializer lists, not the arrays behind them. Those arrays live until
  // the caller's full expression ends, so the lists are good for this call but must not be kept.
  for (auto [controls, stretch] :
       {std::pair{first, firstStretch}, std::pair{second, secondStretch}}) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* w : controls) {
      // buildLayout creates these controls without a parent; here the panel becomes their owner.
      w->setParent(panel);
      w->setFixedHeight(28);
      // An edit box keeps room for four full-width characters of its font.
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // U+3042 is a full-width hiragana letter. Where it is 12 pixels wide, the minimum is 4 *
        // 12 + 12 = 60 pixels.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(4, QChar(0x3042))) +
                              12);
      }
      // Only the control given as the stretch takes the spare width of its row; the others keep
      // their own.
      row->addWidget(w, w == stretch ? 1 : 0);
    }
    rows->addLayout(row);
  }
  return panel;
}

}  // namespace

TmainForm::TmainForm(yomiku::platform::UiServices& uiServices, std::filesystem::path settings,
                     QWidget* parent)
    : QMainWindow(parent), services(uiServices), settingsFile(std::move(settings)) {
  setObjectName(QStringLiteral("mainForm"));
  setWindowTitle(QStringLiteral("yomiku"));
  setFont(FontByPixels(u8"ＭＳ Ｐゴシック"_sjis, 12));
  // The layout and the menu come first, because connectHandlers connects the widgets and actions
  // they create.
  buildLayout();
  buildMenu();
  connectHandlers();
  move(188, 98);
  yomiku::platform::SetOuterSize(this, QSize(542, 585));
}

TmainForm::~TmainForm() {
  if (mainForm == this) mainForm = nullptr;
  // The character table is registered globally by bare pointer, and charTable frees it after this
  // body. It is withdrawn first, but only if the registered table is still this form's.
  if (charTable != nullptr && yomiku::platform::CurrentCharTable() == charTable.get()) {
    yomiku::platform::SetCharTable(nullptr);
  }
  // The history goes first: emptying it tells the menu and the title, which
  // must still be there to hear it.
  delete undoStack;
  // Anything that still runs while the rest of the window is taken down finds null instead of a
  // dangling pointer.
  undoStack = nullptr;
}

// Splitter1 divides the window into two columns, and Splitter2 and Splitter3 divide each column
// into a list above and a panel of controls below. The debug pane lies under both columns, outside
// the splitters, with a fixed height.
void TmainForm::buildLayout() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("centralWidget"));
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  Splitter1 = makeSplitter(Qt::Horizontal, "Splitter1", central);

  // Left column: the reading list over its paging, search and add controls.
  LeftPanel = makePanel("LeftPanel", Splitter1);
  auto* leftLayout = new QVBoxLayout(LeftPanel);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  Splitter2 = makeSplitter(Qt::Vertical, "Splitter2", LeftPanel);
  wordsYomiListView = new yomiku::platform::ReportListView(Splitter2);
  wordsYomiListView->setObjectName(QStringLiteral("wordsYomiListView"));
  wordsYomiListView->setFont(FontByPixels(kGothic, 16));
  wordsYomiListView->setGridLines(true);
  ShowPrevButton = makeButton(u8"←前"_sjis, "ShowPrevButton", nullptr);
  ShowNextButton = makeButton(u8"次→"_sjis, "ShowNextButton", nullptr);
  searchEdit = makeEdit("searchEdit", nullptr);
  searchWordButton = makeButton(u8"検索"_sjis, "searchWordButton", nullptr);
  addYomiWordEdit = makeEdit("addYomiWordEdit", nullptr);
  addYomiWordButton = makeButton(u8"登録"_sjis, "addYomiWordButton", nullptr);
  ShowPrevButton->setFixedWidth(40);
  ShowNextButton->setFixedWidth(40);
  searchWordButton->setFixedWidth(48);
  addYomiWordButton->setFixedWidth(48);
  LeftBottomPanel = makeTwoRowPanel(
      "LeftBottomPanel", Splitter2, {ShowPrevButton, ShowNextButton, searchEdit, searchWordButton},
      {addYomiWordEdit, addYomiWordButton}, searchEdit, addYomiWordEdit);
  // Adding a widget that already is a child of the splitter moves it to the end. These two calls
  // therefore fix the order, list at index 0 and panel at index 1, on which the stretch factors
  // below rely.
  Splitter2->addWidget(wordsYomiListView);
  Splitter2->addWidget(LeftBottomPanel);
  // Extra height goes to the list, while the panel has a fixed height anyway.
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  leftLayout->addWidget(Splitter2);

  // Right column: the selected reading over its words and the word controls.
  RightPanel = makePanel("RightPanel", Splitter1);
  auto* rightLayout = new QVBoxLayout(RightPanel);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  Splitter3 = makeSplitter(Qt::Vertical, "Splitter3", RightPanel);
  RightTopPanel = makePanel("RightTopPanel", Splitter3);
  auto* topLayout = new QVBoxLayout(RightTopPanel);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  yomiCaptionPanel = new QLabel(RightTopPanel);
  yomiCaptionPanel->setObjectName(QStringLiteral("yomiCaptionPanel"));
  yomiCaptionPanel->setFixedHeight(33);
  yomiCaptionPanel->setAlignment(Qt::AlignCenter);
  // Without this QLabel guesses the format, and a reading that looks like markup would be shown as
  // rich text.
  yomiCaptionPanel->setTextFormat(Qt::PlainText);
  yomiCaptionPanel->setFont(FontByPixels(kGothic, 16));
  wordsListBox = new yomiku::platform::OwnerDrawListBox(RightTopPanel);
  wordsListBox->setObjectName(QStringLiteral("wordsListBox"));
  wordsListBox->setFont(FontByPixels(kGothic, 16));
  topLayout->addWidget(yomiCaptionPanel);
  topLayout->addWidget(wordsListBox, 1);
  registEdit = makeEdit("registEdit", nullptr);
  registWordButton = makeButton(u8"登録(&A)"_sjis, "registWordButton", nullptr);
  fixWordsEdit = makeEdit("fixWordsEdit", nullptr);
  fixWordsButton = makeButton(u8"修正(&F)"_sjis, "fixWordsButton", nullptr);
  registWordButton->setFixedWidth(64);
  fixWordsButton->setFixedWidth(64);
  RightBottomPanel = makeTwoRowPanel("RightBottomPanel", Splitter3, {registEdit, registWordButton},
                                     {fixWordsEdit, fixWordsButton}, registEdit, fixWordsEdit);
  Splitter3->addWidget(RightTopPanel);
  Splitter3->addWidget(RightBottomPanel);
  Splitter3->setStretchFactor(0, 1);
  Splitter3->setStretchFactor(1, 0);
  rightLayout->addWidget(Splitter3);

  Splitter1->addWidget(LeftPanel);
  Splitter1->addWidget(RightPanel);
  // Extra width goes to the right column; the left one keeps its width when the window grows.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // 273 + 265 and the 4 pixel handle make 542, the width that the constructor gives the window.
  Splitter1->setSizes({273, 265});
  // No side is held smaller than its controls need (each list shows a row
  // or two and its scroll bar, each box a few characters), so neither the
  // window nor a splitter can push them over one another; a side dragged
  // smaller still snaps shut.

  forDebugMemo = new QPlainTextEdit(central);
  forDebugMemo->setObjectName(QStringLiteral("forDebugMemo"));
  forDebugMemo->setFixedHeight(75);
  // The user can type into the pane, so DebugOutAll cannot assume that the text ends with a
  // finished line.
  forDebugMemo->setReadOnly(false);
  forDebugMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  forDebugMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  forDebugMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  forDebugMemo->setFont(FontByPixels(kGothic, 12));

  outer->addWidget(Splitter1, 1);
  outer->addWidget(forDebugMemo, 0);
  setCentralWidget(central);
}

void TmainForm::buildMenu() {
  const auto action = [this](QMenu* menu, std::string_view caption, const char* name) {
    QAction* a = menu->addAction(ToQString(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  FileMenu = menuBar()->addMenu(ToQString(u8"ファイル(&F)"_sjis));
  FileMenu->setObjectName(QStringLiteral("FileMenu"));
  FileOpenMenuItem = action(FileMenu, u8"ファイルを読み込む(&O)"_sjis, "FileOpenMenuItem");
  SaveMenuItem = action(FileMenu, u8"保存(&S)"_sjis, "SaveMenuItem");
  FileMenu->addSeparator();
  ExitMenuItem = action(FileMenu, u8"終了(&X)"_sjis, "ExitMenuItem");

  // The menu bar shows its menus in the order they are added, so a menu added by this helper
  // stands between the file and the tool menu.
  buildEditMenu();

  ToolMenu = menuBar()->addMenu(ToQString(u8"ツール(&T)"_sjis));
  ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
  searchNextErrorMenuItem =
      action(ToolMenu, u8"変なところを探す(&S)"_sjis, "searchNextErrorMenuItem");
  showDebugWindowMenuItem =
      action(ToolMenu, u8"デバッグ窓を表示(&D)"_sjis, "showDebugWindowMenuItem");
  showDebugWindowMenuItem->setCheckable(true);
  ToolMenu->addSeparator();
  ConfigMenuItem = action(ToolMenu, u8"設定(&C)"_sjis, "ConfigMenuItem");

  HelpMenu = menuBar()->addMenu(ToQString(u8"ヘルプ(&H)"_sjis));
  HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
  AboutMenuItem = action(HelpMenu, u8"...について(&A)"_sjis, "AboutMenuItem");

  buildDictWorkMenu();
}

void TmainForm::connectHandlers() {
  // Each handler runs inside guarded, because Qt does not support an exception leaving a slot.
  // Passing this as the context ends the connection when the form is destroyed.
  const auto on = [this](auto* sender, auto signal, void (TmainForm::*handler)()) {
    connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  on(FileOpenMenuItem, &QAction::triggered, &TmainForm::FileOpenMenuItemClick);
  on(SaveMenuItem, &QAction::triggered, &TmainForm::SaveMenuItemClick);
  on(ExitMenuItem, &QAction::triggered, &TmainForm::ExitMenuItemClick);
  // Sets the check mark just before the menu opens, so it is right however the pane was last shown
  // or hidden.
  on(ToolMenu, &QMenu::aboutToShow, &TmainForm::ToolMenuCaptionClick);
  on(searchNextErrorMenuItem, &QAction::triggered, &TmainForm::searchNextErrorMenuItemClick);
  on(showDebugWindowMenuItem, &QAction::triggered, &TmainForm::showDebugWindowMenuItemClick);
  on(ConfigMenuItem, &QAction::triggered, &TmainForm::ConfigMenuItemClick);
  on(AboutMenuItem, &QAction::triggered, &TmainForm::AboutMenuItemClick);

  on(ShowPrevButton, &QPushButton::clicked, &TmainForm::ShowPrevButtonClick);
  on(ShowNextButton, &QPushButton::clicked, &TmainForm::ShowNextButtonClick);
  on(searchWordButton, &QPushButton::clicked, &TmainForm::searchWordButtonClick);
  on(addYomiWordButton, &QPushButton::clicked, &TmainForm::addYomiWordButtonClick);
  on(registWordButton, &QPushButton::clicked, &TmainForm::registWordButtonClick);
  on(fixWordsButton, &QPushButton::clicked, &TmainForm::fixWordsButtonClick);
  on(wordsYomiListView, &yomiku::platform::ReportListView::selectItem,
     &TmainForm::wordsYomiListViewSelectItem);
  on(wordsListBox, &yomiku::platform::OwnerDrawListBox::userSelected,
     &TmainForm::wordsListBoxClick);

  // The key hooks are plain callbacks and not signals, and their handlers take arguments, which
  // the helper above cannot pass on. So guarded is called here by hand.
  wordsYomiListView->onKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    guarded([&] { wordsYomiListViewKeyDown(key, shift); });
  };
  wordsListBox->onKeyUp = [this](int& key, Qt::KeyboardModifiers shift) {
    guarded([&] { wordsListBoxKeyUp(key, shift); });
  };
  installDrawHandlers();
  installSearchEditKeyUp();
  // The search box searches when Enter is released (installSearchEditKeyUp).
  yomiku::platform::PressOnEnter(addYomiWordEdit, addYomiWordButton);
  yomiku::platform::PressOnEnter(registEdit, registWordButton);
  yomiku::platform::PressOnEnter(fixWordsEdit, fixWordsButton);
  installDesktopHandlers();
}

// Creates the state that the constructor leaves out. FindYomiIndex uses dictList without a check,
// so nothing may search before this has run.
void TmainForm::FormCreate() {
  dictList = std::make_unique<yomiku::dictionary::EntryList>();
  charTable = std::make_unique<yomiku::dictionary::CharTable>();
  // Registers a bare pointer, so charTable must not be replaced or reset while it is registered.
  yomiku::platform::SetCharTable(charTable.get());
  topIndex = 0;
  // Shift_JIS with CRLF are the values that the settings dialog's captions promise for a new file.
  charCode = yomiku::jconvert::ccSjis;
  returnCode = yomiku::jconvert::rcCrLf;
}

void TmainForm::FormClose() {
  // dictList is null from here on, so SaveSettings and whatever runs after it must do without the
  // list.
  dictList.reset();
  SaveSettings();
}

void TmainForm::closeEvent(QCloseEvent* event) {
  // The window closes whatever FormClose reports: the entry list is gone by
  // then, and a second close must not release or save anything twice.
  if (!closed_) {
    // A refusal leaves closed_ false and the window open, so the next attempt asks again.
    if (!MaySafelyDiscard()) {
      event->ignore();
      return;
    }
    // Set before FormClose runs: a close that arrives while it is still busy, for instance under a
    // message box, goes straight to accept.
    closed_ = true;
    guarded([this] { FormClose(); });
  }
  event->accept();
}

void TmainForm::ExitMenuItemClick() {
  // Goes through closeEvent, so the menu asks the same question and does the same clean-up as the
  // window's close button.
  close();
}

void TmainForm::AboutMenuItemClick() {
  services.beepQuestion();
  // The CR in the text is its line break and becomes the LF that Qt expects. YOMIKU_VERSION must
  // be a string literal, since QStringLiteral takes nothing else.
  services.information(this, ToQString(u8"手抜きアバウト\ryomiku ver. "_sjis)
                                     .replace(QLatin1Char('\r'), QLatin1Char('\n')) +
                                 QStringLiteral(YOMIKU_VERSION));
}

void TmainForm::ToolMenuCaptionClick() {
  showDebugWindowMenuItem->setChecked(forDebugMemo->isVisible());
}

void TmainForm::showDebugWindowMenuItemClick() {
  // Qt has already flipped the mark of a checkable action when triggered arrives. The next line
  // sets it from the pane's real visibility, so the two cannot drift apart.
  forDebugMemo->setVisible(!forDebugMemo->isVisible());
  showDebugWindowMenuItem->setChecked(forDebugMemo->isVisible());
}

void TmainForm::ConfigMenuItemClick() {
  // exec runs an event loop of its own and returns only when the dialog closes. Without a dialog
  // the command does nothing.
  if (configForm) configForm->exec();
}

void TmainForm::DebugOut(std::string_view text) {
  DebugOutAll({std::string(text)});
}

// Joins all messages and inserts them once, so a long list costs one edit and one scroll instead
// of one for each line. The texts "a" and "b" become "**MESSAGE** a" and "**MESSAGE** b" on two
// lines.
void TmainForm::DebugOutAll(const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  QString shown;
  for (const std::string& text : texts) {
    // The break goes between messages and not after the last, so no empty line is left at the end.
    // The prefix makes shown non-empty after the first message, even if that text was empty.
    if (!shown.isEmpty()) shown += QLatin1Char('\n');
    std::string line(u8"**MESSAGE** "_sjis);
    // The prefix and the text are joined as Shift_JIS bytes and converted together.
    line += text;
    shown += ToQString(line);
  }
  // A CR LF inside a text, or a CR or LF alone, starts a new line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Must follow the replacement of CR LF; the other way round each pair would turn into two line
  // breaks.
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));

  // A cursor of its own, so the text goes to the end wherever the user's caret stands.
  QTextCursor cursor(forDebugMemo->document());
  cursor.movePosition(QTextCursor::End);
  // Groups the new line and the text into a single undo step of the pane.
  cursor.beginEditBlock();
  // The lines start on a line of their own, also after text the user typed.
  if (!cursor.block().text().isEmpty()) cursor.insertBlock();
  cursor.insertText(shown);
  cursor.endEditBlock();
  QScrollBar* bar = forDebugMemo->verticalScrollBar();
  // Scrolls to the newest message, also when the user had scrolled up.
  bar->setValue(bar->maximum());
}

// Valid only between FormCreate and FormClose, while dictList exists. What the search logs goes to
// the debug pane line by line.
std::int32_t TmainForm::FindYomiIndex(std::string_view s) {
  return yomiku::dictionary::FindYomiIndex(*dictList, s,
                                           [this](std::string_view line) { DebugOut(line); });
}

// Uses no state of the form, so it works without an entry list; the same holds for JoinWords.
void TmainForm::SplitEntry(std::vector<std::string>& target, std::string_view line) const {
  yomiku::dictionary::SplitEntry(target, line);
}

std::string TmainForm::JoinWords(const std::vector<std::string>& words) const {
  return yomiku::dictionary::JoinWords(words);
}
