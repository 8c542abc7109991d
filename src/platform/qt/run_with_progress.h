// Long work without a frozen window: the work on a thread of its own, the
// window repainting meanwhile, and a progress box once it has taken a second.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace yomiku::platform {

// The long works of one command, which runs a few in a row (a load reads
// the file, then makes the list; an import reads, then merges): its second
// counts from the command's start, not from each work's, and the box, once
// up, stays up from one work to the next until the command ends, so that a
// load of a second and a half in two works shows its box too, and once.
class ProgressSpell {
 public:
  ProgressSpell();
  ~ProgressSpell();
  ProgressSpell(const ProgressSpell&) = delete;
  ProgressSpell& operator=(const ProgressSpell&) = delete;

 private:
  friend void RunWithProgress(QWidget*, const QString&, const QString&,
                              const std::function<void()>&, ProgressSpell*);
  QElapsedTimer clock_;
  std::unique_ptr<QProgressDialog> box_;
};

// Runs work on a thread of its own and returns when it has ended, rethrowing
// what it threw. Meanwhile the caller's thread keeps painting and running
// timers but takes no input (keys, clicks, closing the window wait until the
// work is done), so that nothing the work reads changes under it. When the
// work (with spell, the spell's works so far) lasts longer than a second, a
// box over parent captioned title says text with a busy bar until it ends
// (with spell, until the spell ends). work must not touch a widget.
void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void()>& work, ProgressSpell* spell = nullptr);

}  // namespace yomiku::platform
