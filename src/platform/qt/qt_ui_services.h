// UiServices on Qt's own dialogs and message boxes.
#pragma once

#include <memory>

#include "platform/qt/run_with_progress.h"
#include "platform/qt/ui_services.h"

namespace yomiku::platform {

class QtUiServices : public UiServices {
 public:
  std::optional<std::filesystem::path> openDictionaryFile(QWidget* parent) override;
  std::optional<std::filesystem::path> openImportFile(QWidget* parent) override;
  std::optional<std::filesystem::path> saveDictionaryFile(
      QWidget* parent, const std::filesystem::path& start) override;
  bool confirm(QWidget* parent, const QString& text) override;
  SaveChanges askSaveChanges(QWidget* parent, const QString& text) override;
  void information(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;
  std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label,
                                 const QString& initial) override;
  std::optional<std::uint32_t> pickColor(QWidget* parent, std::uint32_t initial) override;
  void beepQuestion() override;
  void beep() override;
  void setBusyCursor() override;
  void restoreCursor() override;
  void runLongWork(QWidget* parent, const QString& text,
                   const std::function<void()>& work) override;

 private:
  int busyDepth_ = 0;
  // The long works while the cursor is busy are one command's: one second,
  // one box (see ProgressSpell).
  std::unique_ptr<ProgressSpell> spell_;
};

// The two choices of the dictionary dialogs, in Qt's filter form.
QString DictionaryFileFilter();

}  // namespace yomiku::platform
