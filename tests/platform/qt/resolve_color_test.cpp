#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "platform/qt/color_swatch.h"

namespace yomiku::platform {
namespace {

TEST(ResolveColor, PlainValuesAreRedLowestAndSystemValuesTheirPaletteRole) {
  EXPECT_EQ(ResolveColor(0x00336699), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(ResolveColor(0x00000000), QColor(0, 0, 0));
  const QPalette p = QApplication::palette();
  const struct {
    std::uint32_t value;
    QPalette::ColorRole role;
  } cases[] = {
      {kWindowBackground, QPalette::Base},           // the default of every row colour
      {kSystemColorFlag | 15, QPalette::Button},     // button face
      {kSystemColorFlag | 4, QPalette::Window},      // menu
      {kSystemColorFlag | 8, QPalette::WindowText},  // window text
      {kSystemColorFlag | 13, QPalette::Highlight},
      {kSystemColorFlag | 14, QPalette::HighlightedText},
      {kSystemColorFlag | 9, QPalette::HighlightedText},  // caption text on the caption
      {0xFFFFFF05u, QPalette::Base},                      // only the low byte names it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveColor(c.value), p.color(c.role)) << std::hex << c.value;
  }
}

}  // namespace
}  // namespace yomiku::platform
