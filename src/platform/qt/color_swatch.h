// Colours as the settings hold them, and the label that shows one.
//
// A colour is a 32-bit value: with the top byte 0 its low three bytes are red
// (lowest), green and blue; with the top bit set its low byte names a system
// colour, which is taken from the desktop's palette.
#pragma once

#include <QColor>
#include <QLabel>
#include <cstdint>

namespace yomiku::platform {

constexpr std::uint32_t kSystemColorFlag = 0x8000'0000u;
constexpr std::uint32_t kWindowBackground = kSystemColorFlag | 5;

QColor ResolveColor(std::uint32_t value);
// The plain red-green-blue value (0x00BBGGRR) that value shows as: system
// colours are resolved, so a picker can be preset with it.
std::uint32_t ColorToRgb(std::uint32_t value);

// A label used as a colour swatch: its background is the colour, its caption
// is drawn on it, and it keeps the value exactly as set, system colours too.
class ColorSwatch : public QLabel {
  Q_OBJECT

 public:
  explicit ColorSwatch(const QString& caption, QWidget* parent = nullptr);

  std::uint32_t color() const { return color_; }
  void setColor(std::uint32_t value);

 private:
  std::uint32_t color_ = kWindowBackground;
};

}  // namespace yomiku::platform
