// The settings dialog. It lives, hidden, for the whole run, and its controls
// hold the live settings: whoever needs a setting reads its control.
#pragma once

#include <QDialog>
#include <filesystem>

#include "platform/qt/color_swatch.h"
#include "platform/qt/error_box.h"
#include "platform/qt/ui_services.h"
#include "ui/config/spin_edit_ex.h"

// Forward declarations are enough for the pointers below; a file that uses a control includes its
// Qt header itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class QWidget;

// The controls are plain pointers into Qt's widget tree: their parents delete them along with the
// dialog, so nothing here does. They are set once the constructor has returned.
class TconfigForm : public QDialog {
  Q_OBJECT

 public:
  explicit TconfigForm(yomiku::platform::UiServices& services, QWidget* parent = nullptr);
  ~TconfigForm() override;

  // Held by reference, so the object must outlive the dialog.
  yomiku::platform::UiServices& services;

  // The constructor does not call this; it must run after mainForm and its list view exist.
  void FormCreate();
  void settingTreeViewChange(QTreeWidgetItem* node);
  void colorOddLineButtonClick();
  void colorEvenLineButtonClick();
  void colorEmptyLineButtonClick();
  void fontSizeSpinEditExChange();
  void ApplyButtonClick();
  void OkBitBtnClick();
  void CancelBitBtn2Click();

  // --- frame ---
  QWidget* Panel1 = nullptr;
  QTreeWidget* settingTreeView = nullptr;
  QStackedWidget* SettingPageControl = nullptr;
  // The three pages of the stack. Their window titles hold the captions that tree nodes are
  // matched with.
  QWidget* generalTabSheet = nullptr;
  QWidget* fontTabSheet = nullptr;
  QWidget* colorTabSheet = nullptr;
  QWidget* Panel2 = nullptr;
  QPushButton* OkBitBtn = nullptr;
  QPushButton* CancelBitBtn2 = nullptr;
  QPushButton* ApplyButton = nullptr;

  // --- page "全般" ---
  QGroupBox* generalGroupBox = nullptr;
  QLabel* cppLabel = nullptr;
  // Bounded to 10 to 100, starting at 20.
  TSpinEditEx* countPerPageSpinEditEx = nullptr;
  QCheckBox* createBackupFileCheckBox = nullptr;
  QCheckBox* showGridLineCheckBox = nullptr;
  QCheckBox* showDebugMemoCheckBox = nullptr;
  QLabel* CharCodeLabel = nullptr;
  QComboBox* CharCodeComboBox = nullptr;
  QLabel* returnCodeLabel = nullptr;
  QComboBox* ReturnCodeComboBox = nullptr;

  // --- page "フォント" ---
  QGroupBox* fontGroupBox = nullptr;
  QComboBox* fontNameComboBox = nullptr;
  // Above zero the size is in points, below zero in pixels; zero means the size of the application
  // font.
  TSpinEditEx* fontSizeSpinEditEx = nullptr;
  QLabel* ptpxLabel = nullptr;
  QLabel* fontAnnotationLabel = nullptr;

  // --- page "色" ---
  QGroupBox* colorGroupBox = nullptr;
  QCheckBox* colorYomiListCheckBox = nullptr;
  QCheckBox* colorOddEvenYomiListCheckBox = nullptr;
  QCheckBox* colorEmptyLineCheckBox = nullptr;
  // The colour lives in the swatch alone; the form keeps no second copy.
  yomiku::platform::ColorSwatch* colorOddLineLabel = nullptr;
  QPushButton* colorOddLineButton = nullptr;
  yomiku::platform::ColorSwatch* colorEvenLineLabel = nullptr;
  QPushButton* colorEvenLineButton = nullptr;
  yomiku::platform::ColorSwatch* colorEmptyLineLabel = nullptr;
  QPushButton* colorEmptyLineButton = nullptr;
  QCheckBox* colorWordsListCheckBox = nullptr;
  QCheckBox* colorOddEvenWordsListCheckBox = nullptr;
  QCheckBox* colorSpaceWordsListCheckBox = nullptr;
  QLabel* Label2 = nullptr;

 protected:
  // Esc and the window's close button: the same as Cancel.
  void reject() override;

 private:
  // Calls the three page builders and must run before connectHandlers.
  void buildFrame();
  // Like the other two builders, sets the members of its page and returns the page for the stack.
  QWidget* buildGeneralPage();
  QWidget* buildFontPage();
  QWidget* buildColorPage();
  void connectHandlers();
  // Uses the swatch without a check, so it must not be null.
  void pickSwatchColor(yomiku::platform::ColorSwatch* swatch);

  // Handlers that Qt calls run through here, since Qt does not support an exception leaving a slot
  // or an event handler.
  template <typename Handler>
  void guarded(Handler&& handler) {
    yomiku::platform::Guarded(services, this, std::forward<Handler>(handler));
  }
};

// The settings dialog, set before its creation handler runs.
extern TconfigForm* configForm;
