// The spin edit: an edit box with up and down buttons holding one whole
// number. Unlike QSpinBox it keeps any text as typed; Value reads a text that
// is no number as MinValue, and only the setter and the loss of the focus
// bring a number into the bounds.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace yomiku::platform {

// The text as a signed decimal 32-bit number: an optional "+" or "-", then
// digits only. Nothing for any other text (empty, a lone sign, blanks, a
// number outside the 32-bit range).
std::optional<std::int32_t> ReadSpinNumber(const QString& text);

class SpinEdit : public QWidget {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  // The text as a number; MinValue when it is none. Never changes the text.
  std::int32_t Value() const;
  // Brings v into the bounds unless they are equal, then shows it; a text
  // that does not change raises no OnChange.
  void setValue(std::int32_t v);
  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 100;
  std::int32_t Increment = 1;

  // Refused keystrokes sound this; QApplication::beep unless replaced.
  std::function<void()> onBeep;

  QLineEdit* edit() const { return edit_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

  void stepUp();
  void stepDown();

 signals:
  // Every change of the text: typing, pasting, setValue.
  void OnChange();

 protected:
  // The change notification; raises OnChange. Runs inside the change of the
  // text, so a setValue here notifies again at once.
  virtual void Change();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::int32_t bounded(std::int32_t v) const;
  void stepBy(std::int64_t delta);

  QLineEdit* edit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
};

}  // namespace yomiku::platform
