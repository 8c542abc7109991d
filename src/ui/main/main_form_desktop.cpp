// What a Linux desktop expects of the window: a dictionary dropped on it
// from the file manager opens, and the usual shortcuts work.
#include <QKeySequence>
#include <QPushButton>

#include "platform/qt/file_drop.h"
#include "ui/main/main_form.h"

void TmainForm::installDesktopHandlers() {
  yomiku::platform::AcceptFileDrops(
      this, [this](const std::filesystem::path& file) { OpenGivenFile(file); });

  FileOpenMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  SaveMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ExitMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Alt+F opens the File menu. The button keeps its underlined F; Enter in
  // its box reaches it.
  fixWordsButton->setShortcut(QKeySequence());
}

void TmainForm::OpenGivenFile(const std::filesystem::path& file, PreloadedDictionary* preloaded) {
  // Called from the event loop, not from a menu: the guard is its own.
  guarded([&] {
    if (!MaySafelyDiscard()) return;
    LoadDictionaryFile(file, preloaded);
  });
}
