// Every event handler runs inside Guarded: an error that leaves the handler is
// shown in the error box and the program goes on. Qt never sees an exception.
#pragma once

#include <QString>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace yomiku::platform {

class UiServices;

// The text the error box shows for a message: a full stop is added when the
// message is not empty and its last character sorts after ".".
std::string ErrorBoxText(std::string_view sjisMessage);

// Shows the error that is being handled (call from a catch block).
void ShowCurrentError(UiServices& services, QWidget* parent);

template <typename Handler>
void Guarded(UiServices& services, QWidget* parent, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowCurrentError(services, parent);
  }
}

}  // namespace yomiku::platform
