// The settings: read from the settings file into the dialog's controls at
// start-up, written from them at close, and applied to the main window.
#include <QCheckBox>
#include <QComboBox>
#include <exception>
#include <optional>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/qt/color_swatch.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::platform::IniFile;
using yomiku::platform::kWindowBackground;

namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kFont = "Font";
constexpr std::string_view kColor = "Color";

// A drop-down list shows no item for an index it does not hold.
void selectIndex(QComboBox* box, std::int32_t index) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void readSettings(const IniFile& ini, TconfigForm& c) {
  c.countPerPageSpinEditEx->setValue(ini.readInteger(kGeneral, "CountPerPage", 20));
  c.createBackupFileCheckBox->setChecked(ini.readBool(kGeneral, "CreateBackupFile", false));
  c.showGridLineCheckBox->setChecked(ini.readBool(kGeneral, "ShowGridLine", false));
  c.showDebugMemoCheckBox->setChecked(ini.readBool(kGeneral, "ShowDebugOutString", true));
  selectIndex(c.CharCodeComboBox, ini.readInteger(kGeneral, "DefaultCharSet", 0));
  selectIndex(c.ReturnCodeComboBox, ini.readInteger(kGeneral, "DefaultReturnCode", 0));
  c.fontNameComboBox->setEditText(
      yomiku::platform::ToQString(ini.readString(kFont, "FontName", u8"ＭＳ ゴシック"_sjis)));
  c.fontSizeSpinEditEx->setValue(ini.readInteger(kFont, "FontSize", 9));
  c.colorYomiListCheckBox->setChecked(ini.readBool(kColor, "ColorYomi", false));
  c.colorOddEvenYomiListCheckBox->setChecked(ini.readBool(kColor, "ColorYomiOddEven", false));
  c.colorEmptyLineCheckBox->setChecked(ini.readBool(kColor, "ColorYomiEmptyLine", false));
  c.colorWordsListCheckBox->setChecked(ini.readBool(kColor, "ColorWords", false));
  c.colorOddEvenWordsListCheckBox->setChecked(ini.readBool(kColor, "ColorWordsOddEven", false));
  c.colorSpaceWordsListCheckBox->setChecked(ini.readBool(kColor, "ColorWordsSpace", false));
  c.colorOddLineLabel->setColor(ini.readColor(kColor, "ColorOddLine", kWindowBackground));
  c.colorEvenLineLabel->setColor(ini.readColor(kColor, "ColorEvenLine", kWindowBackground));
  c.colorEmptyLineLabel->setColor(ini.readColor(kColor, "ColorEmptyLine", kWindowBackground));
}

}  // namespace

void TmainForm::LoadSettings() {
  TconfigForm& c = *configForm;
  std::optional<IniFile> ini;
  try {
    ini.emplace(settingsFile);
  } catch (const yomiku::platform::Error& e) {
    // A file that is there but cannot be read is not rewritten now: the run
    // starts with every default and the error is reported. The close writes
    // this run's settings.
    settingsFailureShown_ = e.message();
    readSettings(IniFile::fromBytes({}), c);
    c.ApplyButtonClick();
    throw;
  }
  std::exception_ptr failure;
  try {
    readSettings(*ini, c);
    c.ApplyButtonClick();
    readWindowPlacement(*ini);
  } catch (...) {
    failure = std::current_exception();
  }
  // Written back also when applying failed; a failure to write is the one
  // reported then.
  try {
    keepSettingsNotReadWhole(*ini);
    ini->updateFile();
  } catch (const yomiku::platform::Error& e) {
    settingsFailureShown_ = e.message();
    throw;
  }
  if (failure) std::rethrow_exception(failure);
}

// The rewrite keeps only what was read: what followed a NUL, or binary data,
// would be gone. A copy that cannot be made stops the rewrite with its error.
void TmainForm::keepSettingsNotReadWhole(const IniFile& ini) {
  if (ini.readWhole() || settingsCopyKept_) return;
  const std::filesystem::path copy = ini.path().native() + ".bak";
  ini.writeBytesReadTo(copy);
  settingsCopyKept_ = true;
  using yomiku::platform::FormatMessage;
  using yomiku::platform::PathForMessage;
  services.information(
      this,
      yomiku::platform::ToQString(FormatMessage(
          FormatMessage(
              u8"設定ファイル %s は最後まで読めなかったので、書き直す前に元の内容を %s に残しました"_sjis,
              PathForMessage(ini.path())),
          PathForMessage(copy))));
}

void TmainForm::SaveSettings() {
  if (configForm == nullptr) return;
  const TconfigForm& c = *configForm;
  // A file that cannot be read was reported at start-up; the settings of this
  // run are written all the same, so that the next start finds them.
  std::optional<IniFile> file;
  try {
    file.emplace(settingsFile);
  } catch (const yomiku::platform::Error&) {
    file.emplace(IniFile::fromBytes({}, settingsFile));
  }
  IniFile& ini = *file;
  ini.writeInteger(kGeneral, "CountPerPage", c.countPerPageSpinEditEx->Value());
  ini.writeBool(kGeneral, "CreateBackupFile", c.createBackupFileCheckBox->isChecked());
  ini.writeBool(kGeneral, "ShowGridLine", c.showGridLineCheckBox->isChecked());
  ini.writeBool(kGeneral, "ShowDebugOutString", c.showDebugMemoCheckBox->isChecked());
  ini.writeInteger(kGeneral, "DefaultCharSet", c.CharCodeComboBox->currentIndex());
  ini.writeInteger(kGeneral, "DefaultReturnCode", c.ReturnCodeComboBox->currentIndex());
  if (const auto face = yomiku::platform::FromQString(c.fontNameComboBox->currentText()); !face) {
    DebugOut(u8"フォント名にSJISで表せない文字があるので、FontName は前の値のままにします"_sjis);
  } else if (!IniFile::CanHoldValue(*face)) {
    // A pasted name may hold them; written, they would break the file apart.
    DebugOut(u8"フォント名に改行かNULがあるので、FontName は前の値のままにします"_sjis);
  } else {
    ini.writeString(kFont, "FontName", *face);
  }
  ini.writeInteger(kFont, "FontSize", c.fontSizeSpinEditEx->Value());
  ini.writeBool(kColor, "ColorYomi", c.colorYomiListCheckBox->isChecked());
  ini.writeBool(kColor, "ColorYomiOddEven", c.colorOddEvenYomiListCheckBox->isChecked());
  ini.writeBool(kColor, "ColorYomiEmptyLine", c.colorEmptyLineCheckBox->isChecked());
  ini.writeBool(kColor, "ColorWords", c.colorWordsListCheckBox->isChecked());
  ini.writeBool(kColor, "ColorWordsOddEven", c.colorOddEvenWordsListCheckBox->isChecked());
  ini.writeBool(kColor, "ColorWordsSpace", c.colorSpaceWordsListCheckBox->isChecked());
  ini.writeColor(kColor, "ColorOddLine", c.colorOddLineLabel->color());
  ini.writeColor(kColor, "ColorEvenLine", c.colorEvenLineLabel->color());
  ini.writeColor(kColor, "ColorEmptyLine", c.colorEmptyLineLabel->color());
  writeWindowPlacement(ini);
  try {
    keepSettingsNotReadWhole(ini);
    ini.updateFile();
  } catch (const yomiku::platform::Error& e) {
    // The user heard of it at start-up; once is enough.
    if (e.message() != settingsFailureShown_) throw;
    DebugOut(e.message());
  }
}

void TmainForm::ApplyViewSettings() {
  countPerPage = configForm->countPerPageSpinEditEx->Value();
  wordsYomiListView->setGridLines(configForm->showGridLineCheckBox->isChecked());
}
