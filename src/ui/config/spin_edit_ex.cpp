/*
 * Adds bounds and wheel steps to the spin edit: wheel turns are collected into notches, and each
 * notch becomes one step of the base class.
 */
#include "ui/config/spin_edit_ex.h"

#include <QLineEdit>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// The rotation of one notch.
constexpr int kWheelDelta = 120;

}  // namespace

void TSpinEditEx::DoMouseWheelUp() {
  stepUp();
}

void TSpinEditEx::DoMouseWheelDown() {
  stepDown();
}

void TSpinEditEx::Change() {
  SpinEdit::Change();
  if (Value() > MaxValue) {
    setValue(MaxValue);
    return;
  }
  if (Value() < MinValue) setValue(MinValue);
}

void TSpinEditEx::wheelEvent(QWheelEvent* event) {
  if (!edit()->hasFocus()) {
    // An ignored wheel event passes on to the parent widget.
    event->ignore();
    return;
  }
  // Partial turns (fine-grained wheels, touch pads) add up to whole notches.
  wheelAccumulator_ += event->angleDelta().y();
  // Each pass uses up one notch and the rest waits for the next event: 300 gives two steps and
  // leaves 60.
  while (std::abs(wheelAccumulator_) >= kWheelDelta) {
    if (wheelAccumulator_ > 0) {
      wheelAccumulator_ -= kWheelDelta;
      DoMouseWheelUp();
    } else {
      wheelAccumulator_ += kWheelDelta;
      DoMouseWheelDown();
    }
  }
  event->accept();
}
