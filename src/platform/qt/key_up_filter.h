// A key-up event for widgets that have none, such as QLineEdit: the handler
// sees every key the user releases over the widget.
#pragma once

#include <QObject>
#include <functional>

namespace yomiku::platform {

using KeyUpHandler = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

// Calls handler for each key released over widget; setting key to 0 keeps the
// release from the widget. The filter lives as long as the widget. The repeats
// of a key held down are not releases: the handler hears the key once, when
// the user lets it go.
void OnKeyUp(QObject* widget, KeyUpHandler handler);

}  // namespace yomiku::platform
