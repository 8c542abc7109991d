#include "ui/config/config_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::platform::ToQString;

TconfigForm* configForm = nullptr;

// A first cut: the controls exist so that the main window can read them; the
// layout and the commands come with the settings dialog.
TconfigForm::TconfigForm(yomiku::platform::UiServices& uiServices, QWidget* parent)
    : QDialog(parent), services(uiServices) {
  setObjectName(QStringLiteral("configForm"));
  setWindowTitle(QStringLiteral("yomiku"));
  countPerPageSpinEditEx = new TSpinEditEx(this);
  countPerPageSpinEditEx->MinValue = 10;
  countPerPageSpinEditEx->MaxValue = 100;
  countPerPageSpinEditEx->setValue(20);
  fontSizeSpinEditEx = new TSpinEditEx(this);
  fontSizeSpinEditEx->MinValue = -30;
  fontSizeSpinEditEx->MaxValue = 24;
  fontSizeSpinEditEx->setValue(9);
  createBackupFileCheckBox = new QCheckBox(ToQString(u8"バックアップファイルを作る"_sjis), this);
  showGridLineCheckBox = new QCheckBox(ToQString(u8"グリッドを表示する"_sjis), this);
  showDebugMemoCheckBox = new QCheckBox(ToQString(u8"デバッグ用の出力を表示する"_sjis), this);
  colorYomiListCheckBox = new QCheckBox(ToQString(u8"読みに色を着ける"_sjis), this);
  colorOddEvenYomiListCheckBox = new QCheckBox(ToQString(u8"奇偶行で塗り分け"_sjis), this);
  colorEmptyLineCheckBox = new QCheckBox(ToQString(u8"語句が空なら別の色に"_sjis), this);
  colorWordsListCheckBox = new QCheckBox(ToQString(u8"語句に色を着ける"_sjis), this);
  colorOddEvenWordsListCheckBox = new QCheckBox(ToQString(u8"奇偶行で塗り分け"_sjis), this);
  colorSpaceWordsListCheckBox = new QCheckBox(ToQString(u8"空白で開始・終了は別の色に"_sjis), this);
  colorOddLineLabel = new yomiku::platform::ColorSwatch(ToQString(u8"奇数行"_sjis), this);
  colorEvenLineLabel = new yomiku::platform::ColorSwatch(ToQString(u8"偶数行"_sjis), this);
  colorEmptyLineLabel = new yomiku::platform::ColorSwatch(ToQString(u8"空   行"_sjis), this);
  fontNameComboBox = new QComboBox(this);
  fontNameComboBox->setEditable(true);
  CharCodeComboBox = new QComboBox(this);
  ReturnCodeComboBox = new QComboBox(this);
}

TconfigForm::~TconfigForm() {
  if (configForm == this) configForm = nullptr;
}

void TconfigForm::FormCreate() {}
void TconfigForm::settingTreeViewChange(QTreeWidgetItem*) {}
void TconfigForm::colorOddLineButtonClick() {}
void TconfigForm::colorEvenLineButtonClick() {}
void TconfigForm::colorEmptyLineButtonClick() {}
void TconfigForm::fontSizeSpinEditExChange() {}
void TconfigForm::ApplyButtonClick() {}
void TconfigForm::OkBitBtnClick() {}
void TconfigForm::CancelBitBtn2Click() {}
