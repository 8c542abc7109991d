// The numeric box of the settings: the spin edit, with the mouse wheel
// stepping the value and every change of the text pulled back into bounds.
#pragma once

#include "platform/qt/spin_edit.h"

class TSpinEditEx : public yomiku::platform::SpinEdit {
  Q_OBJECT

 public:
  using SpinEdit::SpinEdit;
};
