/*
 * An event filter owned by the widget hands each real key release to the handler before the widget
 * sees it.
 */
#include "platform/qt/key_up_filter.h"

#include <QEvent>
#include <QKeyEvent>
#include <utility>

namespace yomiku::platform {
namespace {

class KeyUpFilter : public QObject {
 public:
  KeyUpFilter(QObject* widget, KeyUpHandler handler)
      : QObject(widget), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Calling an empty handler would throw, so without one the releases go straight to the widget.
    if (event->type() == QEvent::KeyRelease && handler_) {
      auto* keyEvent = static_cast<QKeyEvent*>(event);
      // X11 sends a release before every repeat of a held key.
      if (keyEvent->isAutoRepeat()) return false;
      int key = keyEvent->key();
      handler_(key, keyEvent->modifiers());
      // Only 0 counts: after any other change the widget still gets the original key.
      if (key == 0) return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  KeyUpHandler handler_;
};

}  // namespace

void OnKeyUp(QObject* widget, KeyUpHandler handler) {
  widget->installEventFilter(new KeyUpFilter(widget, std::move(handler)));
}

}  // namespace yomiku::platform
