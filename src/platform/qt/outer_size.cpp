#include "platform/qt/outer_size.h"

#include <QEvent>
#include <QWidget>

namespace yomiku::platform {
namespace {

class OuterSizeFilter : public QObject {
 public:
  OuterSizeFilter(QWidget* window, QSize outer) : QObject(window), window_(window), outer_(outer) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A manager that frames late moves the window into its frame, so the
    // frame is first seen with a move; others know it when it is shown.
    const QEvent::Type type = event->type();
    if (!done_ && watched == window_ &&
        (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
      const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
      if (!frame.isNull()) {
        done_ = true;
        window_->removeEventFilter(this);
        window_->resize(outer_ - frame);
        deleteLater();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  QSize outer_;
  bool done_ = false;
};

}  // namespace

void SetOuterSize(QWidget* window, QSize outer) {
  // A later size (the one kept from the last run) replaces a pending one.
  const QString name = QStringLiteral("yomikuOuterSize");
  for (QObject* pending : window->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly)) {
    window->removeEventFilter(pending);
    delete pending;
  }
  window->resize(outer);
  auto* filter = new OuterSizeFilter(window, outer);
  filter->setObjectName(name);
  window->installEventFilter(filter);
}

}  // namespace yomiku::platform
