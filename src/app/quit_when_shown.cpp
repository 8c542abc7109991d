#include "app/quit_when_shown.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdlib>

#include "ui/main/main_form.h"

namespace yomiku::app {

namespace {

class FirstPagePainted : public QObject {
 public:
  FirstPagePainted(TmainForm& form, bool withFile)
      : QObject(&form), form_(form), withFile_(withFile) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint itself goes on; the exit follows once the event loop has
    // passed it on to the display.
    if (event->type() == QEvent::Paint && (!withFile_ || form_.dictList->count() > 0)) {
      QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TmainForm& form_;
  bool withFile_;
};

}  // namespace

void QuitWhenShownIfAsked(TmainForm& form, bool withFile) {
  if (std::getenv("YOMIKU_QUIT_WHEN_SHOWN") == nullptr) return;
  form.wordsYomiListView->viewport()->installEventFilter(new FirstPagePainted(form, withFile));
}

}  // namespace yomiku::app
