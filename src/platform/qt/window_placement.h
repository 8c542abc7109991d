// Where a window kept from an earlier run goes: the screens may have changed
// since (a monitor unplugged, a smaller resolution), and a window whose title
// bar lies off every screen cannot be moved back by the user.
#pragma once

#include <QList>
#include <QRect>

namespace yomiku::platform {

// saved: the outer rectangle (frame included) of the earlier run; screens:
// the available areas of the screens now, the primary first. The rectangle
// stays where it was when enough of its top edge, where the title bar is,
// lies on a screen; otherwise it is centred on the primary screen. Either
// way it is made no larger than that screen. An empty screens list keeps it
// as it is.
QRect PlaceSavedWindow(const QRect& saved, const QList<QRect>& screens);

}  // namespace yomiku::platform
