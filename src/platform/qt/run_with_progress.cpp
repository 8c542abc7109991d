#include "platform/qt/run_with_progress.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

namespace yomiku::platform {

void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void()>& work) {
  QEventLoop loop;
  // The box is made only once the work has run a second: a dialog made for
  // every short work (its widgets, their style and fonts) would cost the
  // opening of a file more than the load itself.
  std::unique_ptr<QProgressDialog> box;
  QTimer late;
  late.setSingleShot(true);
  QObject::connect(&late, &QTimer::timeout, &loop, [&] {
    // A busy bar (no range) without a cancel button: the core's passes
    // cannot stop half-way without leaving their result half-made.
    box = std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent);
    box->setWindowTitle(title);
    box->setWindowModality(Qt::WindowModal);
    box->setCancelButton(nullptr);
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->show();
  });
  late.start(1000);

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
  late.stop();
  box.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace yomiku::platform
