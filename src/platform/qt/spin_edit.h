// The spin edit: an edit box with up and down buttons holding one whole
// number. Unlike QSpinBox it keeps any text as typed; Value reads a text that
// is no number as MinValue.
#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;

namespace yomiku::platform {

class SpinEdit : public QWidget {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  std::int32_t Value() const;
  void setValue(std::int32_t v);
  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 100;
  std::int32_t Increment = 1;

  QLineEdit* edit() const { return edit_; }

 signals:
  void OnChange();

 private:
  QLineEdit* edit_ = nullptr;
};

}  // namespace yomiku::platform
