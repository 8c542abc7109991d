// The numeric box of the settings: the spin edit, with the mouse wheel
// stepping the value and every change of the text pulled back into bounds.
#pragma once

#include "platform/qt/spin_edit.h"

class QWheelEvent;

class TSpinEditEx : public yomiku::platform::SpinEdit {
  Q_OBJECT

 public:
  using SpinEdit::SpinEdit;

  // One notch of the wheel each: Value plus or minus Increment, bounded.
  void DoMouseWheelUp();
  void DoMouseWheelDown();

 protected:
  // OnChange first, with the text as it came; then a number above MaxValue
  // or below MinValue is set to that bound, which notifies once more.
  void Change() override;
  // Windows sends the wheel to the focused control; Qt sends it to the widget
  // under the mouse. The box steps only while it has the focus, so turning
  // the wheel over a box the user is not editing changes nothing.
  void wheelEvent(QWheelEvent* event) override;

 private:
  int wheelAccumulator_ = 0;
};
