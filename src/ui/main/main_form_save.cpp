// Saving the dictionary: the lines longest reading first, in the code and
// line breaks of the last load, replacing the chosen file only once the new
// one is complete.
#include <QCheckBox>

#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "ui/config/config_form.h"
#include "ui/main/debug_pass_log.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::dictionary::TStringListLB;

void TmainForm::SaveMenuItemClick() {
  const auto target = services.saveDictionaryFile(this, currentFile);
  if (!target) return;
  // Read now: the setting is the state of the box at the moment of saving.
  const bool keepBackup =
      configForm != nullptr && configForm->createBackupFileCheckBox->isChecked();

  const yomiku::platform::BusyCursor busy(services);
  const TStringListLB output = [&] {
    DebugPassLog pass(*this);
    return yomiku::dictionary::BuildSaveList(*dictList, pass.logger());
  }();
  DebugOut(u8"保存中"_sjis);
  // A file read with the old JIS escape ESC $ @ is written back as JIS (with
  // ESC $ B): handed on as it is, that code would write the file in Shift_JIS.
  const std::int32_t fileCode =
      charCode == yomiku::jconvert::ccJisOld ? yomiku::jconvert::ccJis : charCode;
  const auto backup = output.SaveToFileLB(*target, fileCode, returnCode, keepBackup);
  if (backup == TStringListLB::Backup::SameAsTarget) {
    DebugOut(
        u8"保存先がバックアップファイルと同じ名前なので、バックアップを作らずに保存しました"_sjis);
  }
  currentFile = *target;
  DebugOut(u8"保存完了"_sjis);
}
