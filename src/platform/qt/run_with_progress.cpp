#include "platform/qt/run_with_progress.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <thread>

namespace yomiku::platform {

namespace {

constexpr qint64 kQuietMilliseconds = 1000;

}  // namespace

ProgressSpell::ProgressSpell() {
  clock_.start();
}

ProgressSpell::~ProgressSpell() = default;

void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void()>& work, ProgressSpell* spell) {
  ProgressSpell own;
  ProgressSpell& current = spell != nullptr ? *spell : own;
  if (current.box_) current.box_->setLabelText(text);

  QEventLoop loop;
  // The box is made only once the work has run a second: a dialog made for
  // every short work (its widgets, their style and fonts) would cost the
  // opening of a file more than the load itself.
  QTimer late;
  late.setSingleShot(true);
  QObject::connect(&late, &QTimer::timeout, &loop, [&] {
    if (current.box_) return;
    // A busy bar (no range) without a cancel button: the core's passes
    // cannot stop half-way without leaving their result half-made.
    current.box_ = std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent);
    QProgressDialog& box = *current.box_;
    box.setWindowTitle(title);
    box.setWindowModality(Qt::WindowModal);
    box.setCancelButton(nullptr);
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.show();
  });
  if (!current.box_)
    late.start(
        static_cast<int>(std::max<qint64>(kQuietMilliseconds - current.clock_.elapsed(), 0)));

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
  if (failure) std::rethrow_exception(failure);
}

}  // namespace yomiku::platform
