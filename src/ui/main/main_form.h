// The main window: the reading list and its controls on the left, the word
// list and its controls on the right, the debug pane at the bottom, and the
// menu. Its handlers read controls, call the dictionary core and write
// controls; every rule on bytes lives below them.
//
// The handlers are spread over the files of this folder by what they do:
// main_form.cpp (layout, shell, debug pane), main_form_browse.cpp (page view,
// search, keyboard paging), main_form_load.cpp, main_form_save.cpp,
// main_form_edit.cpp (editing and the search for suspicious entries),
// main_form_draw.cpp (row colouring), main_form_settings.cpp,
// main_form_undo.cpp (unsaved changes, undo and redo), main_form_dictwork.cpp
// (finding a word, taking in another dictionary, the check for what cmigemo
// misreads).
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QStyle>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/edit_step.h"
#include "dictionary/entry_list.h"
#include "dictionary/file_format.h"
#include "dictionary/loadable_text.h"
#include "platform/qt/error_box.h"
#include "platform/qt/owner_draw_list_box.h"
#include "platform/qt/report_list_view.h"
#include "platform/qt/ui_services.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QUndoStack;
class QWidget;
class PreloadedDictionary;

namespace yomiku::platform {
class IniFile;
}

// What the page view shows, kept with an edit so that undo and redo show it
// again over the entry list as it was then.
struct PageView {
  std::int32_t top = 0;
  int row = -1;   // the selected row of the reading list, -1 for none
  int item = -1;  // the selected item of the word list, -1 for none
  // The word list's items, and the reading above it when no row is
  // selected. Kept only when they cannot be rebuilt from the selected row's
  // entry line, as they are otherwise: with no row selected, a word twice in
  // one entry, blanks that JoinWords took off the line. Behind a pointer, as
  // most edits need none: a history holds two views an edit.
  struct Shown {
    std::vector<std::string> items;
    std::optional<QString> caption;
  };
  std::shared_ptr<const Shown> shown;
};

class TmainForm : public QMainWindow {
  Q_OBJECT

 public:
  // settingsFile: where the settings live (beside the program, in normal use).
  TmainForm(yomiku::platform::UiServices& services, std::filesystem::path settingsFile,
            QWidget* parent = nullptr);
  ~TmainForm() override;

  // --- dictionary state, in this order ---
  std::unique_ptr<yomiku::dictionary::EntryList> dictList;
  std::int32_t topIndex = 0;
  std::int32_t countPerPage = 0;
  std::int32_t charCode = 0;
  std::int32_t returnCode = 0;
  // The rest of the loaded file's form (its mark, its JIS escape); charCode
  // and returnCode above are the ones a save follows.
  yomiku::dictionary::FileFormat fileFormat;
  // The loaded dictionary's characters beyond Shift_JIS, which the widgets'
  // conversion consults; replaced in place on every load.
  std::unique_ptr<yomiku::dictionary::CharTable> charTable;

  yomiku::platform::UiServices& services;
  const std::filesystem::path settingsFile;

  // --- shell ---
  void FormCreate();
  void FormClose();
  void ExitMenuItemClick();
  void AboutMenuItemClick();
  void ToolMenuCaptionClick();
  void showDebugWindowMenuItemClick();
  void ConfigMenuItemClick();
  // Appends "**MESSAGE** " and text (Shift_JIS) on a line of its own.
  void DebugOut(std::string_view text);
  // DebugOut for each text, in one change of the pane: laying the pane out and
  // scrolling it once a line froze the window for many seconds on a pass
  // that logs a hundred thousand lines.
  void DebugOutAll(const std::vector<std::string>& texts);

  // --- entry list, thin over the dictionary core ---
  std::int32_t FindYomiIndex(std::string_view s);
  void SplitEntry(std::vector<std::string>& target, std::string_view line) const;
  std::string JoinWords(const std::vector<std::string>& words) const;

  // --- page view, search, keyboard paging ---
  void ShowPage();
  void ShowPrevButtonClick();
  void ShowNextButtonClick();
  void searchWordButtonClick();
  void searchEditKeyUp(int key, Qt::KeyboardModifiers shift);
  void wordsYomiListViewSelectItem();
  void wordsListBoxClick();
  void wordsYomiListViewKeyDown(int& key, Qt::KeyboardModifiers shift);

  // --- loading and saving ---
  void FileOpenMenuItemClick();
  void SaveMenuItemClick();
  // What "ファイルを読み込む(&O)" does once its dialog has named file; with
  // preloaded (file read and loaded from the program's start) it takes that
  // result instead of reading file again.
  void LoadDictionaryFile(const std::filesystem::path& file,
                          PreloadedDictionary* preloaded = nullptr);
  // A file named on the command line or dropped on the window; an error is
  // shown in the error box, as for a menu command.
  void OpenGivenFile(const std::filesystem::path& file, PreloadedDictionary* preloaded = nullptr);
  // The file last loaded or saved, where the save dialog starts; empty
  // before the first.
  std::filesystem::path currentFile;
  // A file loaded only up to a NUL, and what was left out of it: a save over
  // it asks first. Empty when the last load read its file whole.
  std::filesystem::path partlyLoadedFile;
  yomiku::dictionary::LoadableText partlyLoadedText;
  // What the last load's file holds that the entries cannot show (bytes the
  // conversion replaced, the NUL it stopped at), for the dictionary check;
  // forgotten once a save replaces that file.
  std::vector<yomiku::dictionary::LoadedFileProblem> loadedFileProblems;
  std::filesystem::path fileOfLoadedProblems;

  // --- the desktop: drops of a file, shortcuts (main_form_desktop.cpp) ---
  void installDesktopHandlers();

  // --- editing and the search for suspicious entries ---
  void addYomiWordButtonClick();
  void registWordButtonClick();
  void fixWordsButtonClick();
  void wordsListBoxKeyUp(int& key, Qt::KeyboardModifiers shift);
  // The Delete key pressed in the reading list.
  void DeleteSelectedReading(int& key, Qt::KeyboardModifiers shift);
  void searchNextErrorMenuItemClick();

  // --- dictionary work (main_form_dictwork.cpp) ---
  // Asks for a text and finds the next entry after the selected row's whose
  // words hold it.
  void FindWordMenuItemClick();
  // The next such entry for the text last asked for.
  void FindNextWordMenuItemClick();
  // Merges another migemo-dict or SKK dictionary into the list, as one edit.
  void ImportMenuItemClick();
  // The next entry after the selected row's that cmigemo would misread.
  void CheckDictionaryMenuItemClick();
  // Selects word of the word list as a click on it does: the fix box gets it.
  void selectWordAsClicked(int word);
  // The text the word search looks for (Shift_JIS), and whether its next use
  // starts from the top, after a search that reached the end.
  std::string wordSearchText;
  bool wordSearchFromTop = false;

  // --- unsaved changes, undo and redo (main_form_undo.cpp) ---
  // True when the entry list differs from what was last loaded or saved.
  bool IsModified() const;
  // Call before anything that replaces or gives up the dictionary. With
  // unsaved changes it asks whether to save them first. True when nothing is
  // lost by going on: nothing was unsaved, the user chose not to save, or
  // chose to save and the save succeeded (a failed save has shown its error).
  bool MaySafelyDiscard();
  void UndoMenuItemClick();
  void RedoMenuItemClick();
  PageView CapturePageView() const;
  // Shows the page and the selection of view over the entry list as it is,
  // rebuilding rows and words from the entry lines.
  void ShowPageView(const PageView& view);
  // Keeps an edit that was just made (its step applied, the view showing it)
  // as one step on the undo stack; label (Shift_JIS) names it in the menu.
  // before is what the view showed before the edit.
  void RecordEdit(std::string_view label, yomiku::dictionary::EditStep step, PageView before);
  // After a load or a successful save of currentFile: the list is what the
  // file holds. A load also forgets the history.
  void DictionaryLoaded();
  void DictionarySaved();
  // The title names currentFile and shows whether there are unsaved changes.
  void showModifiedState();
  QUndoStack* undoStack = nullptr;

  // --- row colouring (main_form_draw.cpp) ---
  // The background of the reading list's row on the page, from the settings
  // dialog's controls; nothing leaves the list's own colours.
  std::optional<QColor> wordsYomiListViewCustomDrawItem(int row) const;
  // Draws the whole word list item; canvas comes with the list's font and the
  // item's colours (the highlight when it is selected).
  void wordsListBoxDrawItem(QPainter& canvas, int index, const QRect& rect,
                            QStyle::State state) const;
  // Puts the two drawing handlers on the lists.
  void installDrawHandlers();

  // --- page view helpers (main_form_browse.cpp) ---
  // Focuses and selects the row of the page, or its last row when the page
  // is shorter.
  void focusRowOfPage(int row);
  // Puts the key-up handler on the search box, which has no such event.
  void installSearchEditKeyUp();

  // --- settings ---
  void LoadSettings();
  void SaveSettings();
  void ApplyViewSettings();

  // --- controls ---
  QWidget* LeftPanel = nullptr;
  yomiku::platform::ReportListView* wordsYomiListView = nullptr;
  QSplitter* Splitter1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  QSplitter* Splitter3 = nullptr;
  QWidget* LeftBottomPanel = nullptr;
  QPushButton* ShowPrevButton = nullptr;
  QPushButton* ShowNextButton = nullptr;
  QLineEdit* searchEdit = nullptr;
  QPushButton* searchWordButton = nullptr;
  QLineEdit* addYomiWordEdit = nullptr;
  QPushButton* addYomiWordButton = nullptr;
  QWidget* RightPanel = nullptr;
  QWidget* RightTopPanel = nullptr;
  QLabel* yomiCaptionPanel = nullptr;
  yomiku::platform::OwnerDrawListBox* wordsListBox = nullptr;
  QWidget* RightBottomPanel = nullptr;
  QLineEdit* registEdit = nullptr;
  QPushButton* registWordButton = nullptr;
  QLineEdit* fixWordsEdit = nullptr;
  QPushButton* fixWordsButton = nullptr;
  QPlainTextEdit* forDebugMemo = nullptr;

  QMenu* FileMenu = nullptr;
  QAction* FileOpenMenuItem = nullptr;
  QAction* SaveMenuItem = nullptr;
  QAction* ImportMenuItem = nullptr;
  QAction* ExitMenuItem = nullptr;
  QMenu* EditMenu = nullptr;
  QAction* UndoMenuItem = nullptr;
  QAction* RedoMenuItem = nullptr;
  QMenu* ToolMenu = nullptr;
  QAction* searchNextErrorMenuItem = nullptr;
  QAction* FindWordMenuItem = nullptr;
  QAction* FindNextWordMenuItem = nullptr;
  QAction* CheckDictionaryMenuItem = nullptr;
  QAction* showDebugWindowMenuItem = nullptr;
  QAction* ConfigMenuItem = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction* AboutMenuItem = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildLayout();
  void buildMenu();
  // The Edit menu with the undo stack behind it (main_form_undo.cpp).
  void buildEditMenu();
  // The dictionary work's items in the File and Tools menus
  // (main_form_dictwork.cpp).
  void buildDictWorkMenu();
  void connectHandlers();
  // Runs a handler inside the error box's guard.
  template <typename Handler>
  void guarded(Handler&& handler) {
    yomiku::platform::Guarded(services, this, std::forward<Handler>(handler));
    // Whatever the handler changed, or failed half-way to change, the title
    // tells whether it is saved.
    showModifiedState();
  }

  bool closed_ = false;
  // The window's place and size in the settings file (main_form_placement.cpp).
  void readWindowPlacement(const yomiku::platform::IniFile& ini);
  void writeWindowPlacement(yomiku::platform::IniFile& ini) const;
  // The settings file's error reported at start-up: the close does not report
  // the same again.
  std::string settingsFailureShown_;
  // Copies a settings file that was not read whole beside it, once a run,
  // before it is rewritten (main_form_settings.cpp).
  void keepSettingsNotReadWhole(const yomiku::platform::IniFile& ini);
  bool settingsCopyKept_ = false;
  // Where in the history the user agreed, at a logout, to give up the changes.
  std::optional<int> givenUpAt_;
};

// The main window, set before its creation handler runs.
extern TmainForm* mainForm;
