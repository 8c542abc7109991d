/*
 * An event filter on the edit box turns Enter into a click and swallows the press, so neither the
 * box nor a dialog's default button acts on it as well.
 */
#include "platform/qt/enter_presses.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace yomiku::platform {
namespace {

class EnterFilter : public QObject {
 public:
  EnterFilter(QWidget* edit, QAbstractButton* button) : QObject(edit), button_(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A repeat, or a press after the button has gone, clicks nothing but is still swallowed.
        if (!key->isAutoRepeat() && button_) button_->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Turns null if the button is destroyed before the edit box, which owns the filter.
  QPointer<QAbstractButton> button_;
};

}  // namespace

void PressOnEnter(QWidget* edit, QAbstractButton* button) {
  edit->installEventFilter(new EnterFilter(edit, button));
}

}  // namespace yomiku::platform
