#include "platform/qt/run_with_progress.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <exception>
#include <thread>

namespace yomiku::platform {

void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void()>& work) {
  // A busy bar (no range) without a cancel button: the core's passes cannot
  // stop half-way without leaving their result half-made.
  QProgressDialog box(text, QString(), 0, 0, parent);
  box.setWindowTitle(title);
  box.setWindowModality(Qt::WindowModal);
  box.setCancelButton(nullptr);
  box.setAutoClose(false);
  box.setAutoReset(false);
  // The box's own timer, started by the first value: it shows the box once
  // the work has run this long, and never for work that ends sooner.
  box.setMinimumDuration(1000);
  box.setValue(0);

  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: the loop may not have started yet, and quits on its own thread.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  box.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace yomiku::platform
