/*
 * One filter object watches the window and its drop-taking children, and DroppedLocalFile decides
 * from the drag's data whether it is wanted. The same test runs on enter, move and drop; a drag
 * that fails it goes on to the widget's own handling. An accepted path reaches the callback
 * through a zero timer.
 */
#include "platform/qt/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace yomiku::platform {

namespace {

class FileDropFilter : public QObject {
 public:
  FileDropFilter(QWidget* window, std::function<void(const std::filesystem::path&)> onDrop)
      : QObject(window), onDrop_(std::move(onDrop)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData() || !DroppedLocalFile(*drag->mimeData())) break;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto file = drop->mimeData() ? DroppedLocalFile(*drop->mimeData()) : std::nullopt;
        if (!file) break;
        drop->acceptProposedAction();
        // The path is copied, as the drag's data may be gone when the timer fires. With the filter
        // as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, path = *file] { onDrop_(path); });
        return true;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(const std::filesystem::path&)> onDrop_;
};

}  // namespace

std::optional<std::filesystem::path> DroppedLocalFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1) return std::nullopt;
  const QUrl& url = urls.constFirst();
  if (url.scheme() != QLatin1String("file")) return std::nullopt;
  if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return std::nullopt;
  // The encoded form keeps the bytes of the name, which decoding to a QString
  // would turn into U+FFFD when they are not UTF-8.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty() || bytes.front() != '/' || bytes.contains('\0')) return std::nullopt;
  return std::filesystem::path(bytes.toStdString());
}

void AcceptFileDrops(QWidget* window, std::function<void(const std::filesystem::path&)> onDrop) {
  auto* filter = new FileDropFilter(window, std::move(onDrop));
  window->setAcceptDrops(true);
  window->installEventFilter(filter);
  // Only children that exist and take drops by now get the filter; a drag over another child goes
  // up to the window.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (child->acceptDrops()) child->installEventFilter(filter);
  }
}

}  // namespace yomiku::platform
