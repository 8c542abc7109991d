// Opening a dictionary: the whole file read, cleaned by the dictionary core
// and shown from its first entry.
#include <QLabel>
#include <QLineEdit>
#include <optional>
#include <stdexcept>
#include <utility>

#include "dictionary/load_dictionary.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/main/debug_pass_log.h"
#include "ui/main/main_form.h"
#include "ui/main/preloaded_dictionary.h"

using namespace yomiku::literals;

void TmainForm::FileOpenMenuItemClick() {
  if (!MaySafelyDiscard()) return;
  const std::optional<std::filesystem::path> path = services.openDictionaryFile(this);
  if (!path) return;
  LoadDictionaryFile(*path);
}

void TmainForm::LoadDictionaryFile(const std::filesystem::path& file,
                                   PreloadedDictionary* preloaded) {
  DebugOut(u8"ファイル読み込み中"_sjis);
  // Ended before the notice of a text cut at a NUL, which the progress box
  // would otherwise stand behind.
  std::optional<yomiku::platform::BusyCursor> busy;
  busy.emplace(services);

  // Reading and loading each run as long work, so that the window repaints
  // meanwhile; the pane shows the read's end as soon as it is over. A
  // preloaded file is waited for the same way.
  const QString working = yomiku::platform::ToQString(u8"辞書を読み込んでいます"_sjis);
  yomiku::platform::TextBuffer bytes;
  services.runLongWork(this, working, [&] {
    if (preloaded) {
      preloaded->wait();
    } else {
      bytes = yomiku::platform::ReadWholeFile(file);
    }
  });
  DebugOut(u8"完了"_sjis);

  // The new list is built apart, so that a load that fails part-way (too
  // large, out of memory) leaves the old dictionary as it was.
  yomiku::dictionary::LoadedDictionary loaded;
  try {
    DebugPassLog pass(*this);
    if (preloaded) {
      loaded = preloaded->take(pass.logger(), pass.beepQuestion());
    } else {
      services.runLongWork(this, working, [&] {
        loaded = yomiku::dictionary::LoadDictionary(std::move(bytes), pass.logger(),
                                                    pass.beepQuestion());
      });
    }
  } catch (const std::length_error&) {
    throw yomiku::platform::EConvertError(yomiku::platform::FormatMessage(
        u8"ファイル %s は大きすぎて読み込めません"_sjis, yomiku::platform::PathForMessage(file)));
  } catch (const yomiku::dictionary::CharTableFull& full) {
    throw yomiku::platform::EConvertError(
        yomiku::dictionary::CharTableFullMessage(full, yomiku::platform::PathForMessage(file)));
  } catch (const yomiku::dictionary::RefusedFile& refused) {
    throw yomiku::platform::EConvertError(
        yomiku::platform::FormatMessage(u8"ファイル %s: "_sjis,
                                        yomiku::platform::PathForMessage(file)) +
        std::string(refused.message()));
  }
  *dictList = std::move(loaded.entries);
  charCode = loaded.charCode;
  returnCode = loaded.returnCode;
  fileFormat = loaded.format;
  // In place: the widgets' conversion holds this table.
  *charTable = std::move(loaded.table);

  // No row may stand without an entry behind it, and no row is selected on
  // the new page: the words, the reading above them and the word in the fix
  // box all belonged to the old dictionary.
  if (dictList->empty()) wordsYomiListView->clearRows();
  wordsListBox->setItems({});
  yomiCaptionPanel->clear();
  fixWordsEdit->clear();
  currentFile = file;
  loadedFileProblems = std::move(loaded.lost);
  fileOfLoadedProblems = file;
  partlyLoadedFile.clear();
  if (loaded.text.notLoaded > 0) {
    partlyLoadedFile = file;
    partlyLoadedText = loaded.text;
  }
  topIndex = 0;
  ShowPage();
  DictionaryLoaded();
  busy.reset();
  if (loaded.text.notLoaded > 0) {
    services.information(
        this, yomiku::platform::ToQString(yomiku::dictionary::NotLoadedMessage(loaded.text)));
  }
}
