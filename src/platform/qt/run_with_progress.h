// Long work without a frozen window: the work on a thread of its own, the
// window repainting meanwhile, and a progress box once it has taken a second.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace yomiku::platform {

// Runs work on a thread of its own and returns when it has ended, rethrowing
// what it threw. Meanwhile the caller's thread keeps painting and running
// timers but takes no input (keys, clicks, closing the window wait until the
// work is done), so that nothing the work reads changes under it. When the
// work lasts longer than a second, a box over parent captioned title says
// text with a busy bar until it ends. work must not touch a widget.
void RunWithProgress(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void()>& work);

}  // namespace yomiku::platform
