// The window's place and size, kept from run to run in the settings file's
// own section, which none of the other settings touch.
#include <QGuiApplication>
#include <QScreen>
#include <limits>

#include "platform/ini_file.h"
#include "platform/qt/outer_size.h"
#include "platform/qt/window_placement.h"
#include "ui/main/main_form.h"

using yomiku::platform::IniFile;

namespace {

constexpr std::string_view kWindow = "Window";
// Smaller than this is no size a user left the window at.
constexpr int kSmallest = 100;

}  // namespace

void TmainForm::readWindowPlacement(const IniFile& ini) {
  // Without a place the window keeps the designed one.
  constexpr int kNone = std::numeric_limits<int>::min();
  int left = ini.readInteger(kWindow, "Left", kNone);
  int top = ini.readInteger(kWindow, "Top", kNone);
  if (left == kNone || top == kNone) {
    left = x();
    top = y();
  }
  const int width = ini.readInteger(kWindow, "Width", -1);
  const int height = ini.readInteger(kWindow, "Height", -1);
  if (width >= kSmallest && height >= kSmallest && width <= 1 << 15 && height <= 1 << 15) {
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
      screens.append(primary->availableGeometry());
    }
    for (QScreen* screen : QGuiApplication::screens()) {
      if (screen != QGuiApplication::primaryScreen()) screens.append(screen->availableGeometry());
    }
    const QRect placed =
        yomiku::platform::PlaceSavedWindow(QRect(left, top, width, height), screens);
    move(placed.topLeft());
    yomiku::platform::SetOuterSize(this, placed.size());
  }
  if (ini.readBool(kWindow, "Maximized", false))
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TmainForm::writeWindowPlacement(IniFile& ini) const {
  // A maximized window keeps the place it had before, for when it is restored.
  if (!isMaximized()) {
    const QRect outer = frameGeometry();
    ini.writeInteger(kWindow, "Left", outer.left());
    ini.writeInteger(kWindow, "Top", outer.top());
    ini.writeInteger(kWindow, "Width", outer.width());
    ini.writeInteger(kWindow, "Height", outer.height());
  }
  ini.writeBool(kWindow, "Maximized", isMaximized());
}
