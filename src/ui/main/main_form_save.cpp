// Saving the dictionary: the lines longest reading first, in the code and
// line breaks the settings choose (those of the last load by default), replacing the chosen file
// only once the new one is complete.
#include <QCheckBox>
#include <QComboBox>

#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/config/config_form.h"
#include "ui/main/debug_pass_log.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::dictionary::TStringListLB;

void TmainForm::SaveMenuItemClick() {
  const auto target = services.saveDictionaryFile(this, currentFile);
  if (!target) return;
  std::error_code sameFileError;
  const bool overPartlyLoaded =
      !partlyLoadedFile.empty() &&
      std::filesystem::equivalent(*target, partlyLoadedFile, sameFileError);
  if (overPartlyLoaded &&
      !services.confirm(this,
                        yomiku::platform::ToQString(
                            yomiku::dictionary::ReplacePartlyLoadedQuestion(partlyLoadedText)))) {
    return;
  }
  // Read now: the settings are the state of the boxes at the moment of saving.
  const bool keepBackup =
      configForm != nullptr && configForm->createBackupFileCheckBox->isChecked();
  yomiku::dictionary::FileFormat file = fileFormat;
  file.charCode = charCode;
  file.returnCode = returnCode;
  const yomiku::dictionary::FileFormat format = yomiku::dictionary::SaveFormat(
      file, configForm != nullptr ? configForm->CharCodeComboBox->currentIndex() : 0,
      configForm != nullptr ? configForm->ReturnCodeComboBox->currentIndex() : 0);

  const yomiku::platform::BusyCursor busy(services);
  // One long work, so that the window repaints meanwhile.
  auto backup = TStringListLB::Backup{};
  {
    DebugPassLog pass(*this);
    services.runLongWork(this, yomiku::platform::ToQString(u8"辞書を保存しています"_sjis), [&] {
      const TStringListLB output = yomiku::dictionary::BuildSaveList(*dictList, pass.logger());
      pass.logger()(u8"保存中"_sjis);
      backup = output.SaveToFileLB(*target, format, *charTable, keepBackup);
    });
  }
  if (backup == TStringListLB::Backup::SameAsTarget) {
    DebugOut(
        u8"保存先がバックアップファイルと同じ名前なので、バックアップを作らずに保存しました"_sjis);
  }
  currentFile = *target;
  // The file now holds what was saved; what it had after the NUL is gone.
  if (overPartlyLoaded) partlyLoadedFile.clear();
  if (std::error_code sameFile;
      !loadedFileProblems.empty() &&
      std::filesystem::equivalent(*target, fileOfLoadedProblems, sameFile)) {
    loadedFileProblems.clear();
  }
  DebugOut(u8"保存完了"_sjis);
  DebugOut(yomiku::dictionary::DescribeFormat(format));
  DictionarySaved();
}
