#include "platform/qt/window_placement.h"

#include <algorithm>

namespace yomiku::platform {

namespace {

// How much of the title bar must be on a screen for the user to grab it.
constexpr int kGripWidth = 64;
constexpr int kGripHeight = 16;

}  // namespace

QRect PlaceSavedWindow(const QRect& saved, const QList<QRect>& screens) {
  if (screens.isEmpty()) return saved;
  const QRect titleBar(saved.left(), saved.top(), saved.width(), kGripHeight);
  for (const QRect& screen : screens) {
    const QRect onScreen = titleBar.intersected(screen);
    if (onScreen.width() >= std::min(kGripWidth, saved.width()) &&
        onScreen.height() >= kGripHeight) {
      return QRect(saved.topLeft(), saved.size().boundedTo(screen.size()));
    }
  }
  const QRect& primary = screens.constFirst();
  QRect placed(QPoint(), saved.size().boundedTo(primary.size()));
  placed.moveCenter(primary.center());
  return placed;
}

}  // namespace yomiku::platform
