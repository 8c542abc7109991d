// The outer size of a top-level window, its frame included. Qt's resize()
// sets the inside; the frame the window manager adds is known only once the
// window is shown, and on X11 only after the manager has framed it.
#pragma once

#include <QSize>

class QWidget;

namespace yomiku::platform {

// Resizes window once, as soon as its frame is known, so that window and
// frame together are outer. Without a frame the inside is outer already. A
// second call before that replaces the first.
void SetOuterSize(QWidget* window, QSize outer);

}  // namespace yomiku::platform
