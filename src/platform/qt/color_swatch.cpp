#include "platform/qt/color_swatch.h"

#include <QApplication>
#include <QPalette>

namespace yomiku::platform {

QColor ResolveColor(std::uint32_t value) {
  if ((value & kSystemColorFlag) == 0) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
  }
  // The Windows system colour indices, each to its nearest palette role.
  const QPalette palette = QApplication::palette();
  switch (value & 0xFF) {
    case 5:  // window background: the background of lists and edits
      return palette.color(QPalette::Base);
    case 4:   // menu
    case 30:  // menu bar
      return palette.color(QPalette::Window);
    case 8:   // window text
    case 7:   // menu text
    case 18:  // button text
      return palette.color(QPalette::WindowText);
    case 9:  // caption text, drawn on the active caption
      return palette.color(QPalette::HighlightedText);
    case 13:  // highlight
    case 29:  // menu highlight
    case 2:   // active caption
    case 27:
      return palette.color(QPalette::Highlight);
    case 14:  // highlight text
      return palette.color(QPalette::HighlightedText);
    case 15:  // button face
    case 12:  // application workspace
    case 10:
    case 11:
    case 3:  // inactive caption
    case 28:
      return palette.color(QPalette::Button);
    case 16:  // button shadow
      return palette.color(QPalette::Mid);
    case 21:  // dark shadow
    case 6:   // window frame
      return palette.color(QPalette::Shadow);
    case 20:  // button highlight
      return palette.color(QPalette::Light);
    case 22:  // 3D light
      return palette.color(QPalette::Midlight);
    case 17:  // grey text
    case 19:
      return palette.color(QPalette::Disabled, QPalette::WindowText);
    case 23:  // tooltip text
      return palette.color(QPalette::ToolTipText);
    case 24:  // tooltip background
      return palette.color(QPalette::ToolTipBase);
    case 26:  // hot-tracked item
      return palette.color(QPalette::Link);
    default:
      return palette.color(QPalette::Window);
  }
}

std::uint32_t ColorToRgb(std::uint32_t value) {
  const QColor c = ResolveColor(value);
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

ColorSwatch::ColorSwatch(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setAutoFillBackground(true);
  setAlignment(Qt::AlignCenter);
  setColor(kWindowBackground);
}

void ColorSwatch::setColor(std::uint32_t value) {
  color_ = value;
  QPalette p = palette();
  p.setColor(QPalette::Window, ResolveColor(value));
  setPalette(p);
  update();
}

}  // namespace yomiku::platform
