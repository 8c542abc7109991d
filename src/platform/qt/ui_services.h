// The window system's services that the forms use: file dialogs, message
// boxes, the colour picker, the beep and the busy cursor. The forms reach
// them only through this interface, so that tests can answer the dialogs.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace yomiku::platform {

class UiServices {
 public:
  virtual ~UiServices() = default;

  // The dictionary dialogs: the first filter shows only files named exactly
  // migemo-dict, the second every file. Nothing when the user cancels.
  virtual std::optional<std::filesystem::path> openDictionaryFile(QWidget* parent) = 0;
  // The file to take into the loaded dictionary, captioned "辞書を取り込む":
  // a migemo-dict, an SKK dictionary (SKK-JISYO.*) or any file.
  virtual std::optional<std::filesystem::path> openImportFile(QWidget* parent) = 0;
  // Asks before overwriting an existing file. Starts in the folder of start
  // with its name filled in, or where the platform leaves it when start is
  // empty.
  virtual std::optional<std::filesystem::path> saveDictionaryFile(
      QWidget* parent, const std::filesystem::path& start) = 0;

  // The Yes/No box captioned "確認", centred on the screen, Yes the default.
  // True for Yes.
  virtual bool confirm(QWidget* parent, const QString& text) = 0;
  // The answers to the question before unsaved changes are given up.
  enum class SaveChanges { Save, Discard, Cancel };
  // The question in the style of confirm, with the buttons "保存(&S)",
  // "保存しない(&N)" and "キャンセル", Esc choosing キャンセル.
  virtual SaveChanges askSaveChanges(QWidget* parent, const QString& text) = 0;
  // A box with one OK button, captioned with the application title.
  virtual void information(QWidget* parent, const QString& text) = 0;
  // The error box: application title, error icon.
  virtual void error(QWidget* parent, const QString& text) = 0;

  // A box captioned title that asks for one line of text, with label above
  // the edit box and initial in it (selected). Nothing when cancelled.
  virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                         const QString& label, const QString& initial) = 0;

  // The colour picker, preset with initial; nothing when cancelled.
  // Colours are 0x00BBGGRR.
  virtual std::optional<std::uint32_t> pickColor(QWidget* parent, std::uint32_t initial) = 0;

  // The system sound of a question box.
  virtual void beepQuestion() = 0;
  // Any other beep (a refused keystroke).
  virtual void beep() = 0;

  virtual void setBusyCursor() = 0;
  virtual void restoreCursor() = 0;

  // Runs work to its end and rethrows what it threw. A load, save or merge
  // of a large dictionary goes through here: the Qt services run it on a
  // thread of its own while the window keeps repainting (taking no input),
  // with a progress box captioned text once it has taken a second. By
  // default it runs in the caller, as a test wants it.
  virtual void runLongWork(QWidget* parent, const QString& text,
                           const std::function<void()>& work) {
    (void)parent;
    (void)text;
    work();
  }
};

// Restores the cursor however the scope is left.
class BusyCursor {
 public:
  explicit BusyCursor(UiServices& services) : services_(services) { services_.setBusyCursor(); }
  ~BusyCursor() { services_.restoreCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  UiServices& services_;
};

}  // namespace yomiku::platform
