/*
 * Checks where PlaceSavedWindow puts a saved window for a given list of screens. It keeps its
 * place while the title bar can be reached, is otherwise centred on the first screen, and is cut
 * to the screen's size if larger.
 */
#include "platform/qt/window_placement.h"

#include <gtest/gtest.h>

namespace yomiku::platform {
namespace {

TEST(PlaceSavedWindow, StaysWhereTheTitleBarCanBeReachedElseComesToThePrimaryScreen) {
  const QRect primary(0, 0, 1280, 1024);
  const QRect right(1280, 0, 1024, 768);
  // Centring on 1280 x 1024 gives x = (1280 - 542) / 2 = 369 and y = (1024 - 585) / 2 = 219,
  // rounded down. Under the 30 pixel panel y is 30 + (994 - 585) / 2 = 234.
  const struct {
    const char* what;
    QRect saved;
    QList<QRect> screens;
    QRect placed;
  } cases[] = {
      {"on the primary screen", {100, 80, 542, 585}, {primary}, {100, 80, 542, 585}},
      {"on the second screen", {1400, 50, 542, 585}, {primary, right}, {1400, 50, 542, 585}},
      {"partly off the right edge, title bar still reachable",
       {1200, 80, 542, 585},
       {primary},
       {1200, 80, 542, 585}},
      {"its bottom off the screen is the user's choice",
       {100, 900, 542, 585},
       {primary},
       {100, 900, 542, 585}},
      {"on a screen that is gone", {1400, 50, 542, 585}, {primary}, {369, 219, 542, 585}},
      {"title bar above the top edge", {100, -40, 542, 585}, {primary}, {369, 219, 542, 585}},
      {"far off to the left", {-5000, 80, 542, 585}, {primary}, {369, 219, 542, 585}},
      {"larger than the screen it is on", {0, 0, 2000, 1500}, {primary}, {0, 0, 1280, 1024}},
      {"larger than the screen it comes to", {3000, 0, 2000, 1500}, {primary}, primary},
      {"title bar under a panel at the top",
       {100, 10, 542, 585},
       {QRect(0, 30, 1280, 994)},
       {369, 234, 542, 585}},
      {"no screens known", {1400, 50, 542, 585}, {}, {1400, 50, 542, 585}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceSavedWindow(c.saved, c.screens), c.placed) << c.what;
  }
}

}  // namespace
}  // namespace yomiku::platform
