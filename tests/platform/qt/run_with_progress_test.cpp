// Long work on a thread of its own: the window's thread goes on running its
// timers (so it repaints) while the work runs, the progress box comes only for
// work that lasts past a second, and what the work throws reaches the caller.
#include "platform/qt/run_with_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace yomiku::platform {
namespace {

using namespace std::chrono_literals;

// What the window's thread saw while work ran: whether the box was up, and
// how often a timer of 50 ms fired.
struct Seen {
  bool boxShown = false;
  QString boxText;
  QString boxTitle;
  int ticks = 0;
};

Seen Watch(QWidget& window, std::chrono::milliseconds workTime, ProgressSpell* spell = nullptr,
           const QString& text = QStringLiteral("loading")) {
  Seen seen;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++seen.ticks;
    for (QProgressDialog* box : window.findChildren<QProgressDialog*>()) {
      if (box->isVisible()) {
        seen.boxShown = true;
        seen.boxText = box->labelText();
        seen.boxTitle = box->windowTitle();
      }
    }
  });
  tick.start(50);
  RunWithProgress(
      &window, QStringLiteral("yomiku"), text, [&] { std::this_thread::sleep_for(workTime); },
      spell);
  return seen;
}

bool AnyBoxVisible(QWidget& window) {
  for (QProgressDialog* box : window.findChildren<QProgressDialog*>()) {
    if (box->isVisible()) return true;
  }
  return false;
}

TEST(RunWithProgress, ShowsTheBoxOnlyForWorkPastASecondAndKeepsTheWindowRunning) {
  QWidget window;
  window.show();

  const Seen brief = Watch(window, 300ms);
  EXPECT_FALSE(brief.boxShown);
  EXPECT_GE(brief.ticks, 2) << "the window's thread stood still while the work ran";

  const Seen slow = Watch(window, 1500ms);
  EXPECT_TRUE(slow.boxShown);
  EXPECT_EQ(slow.boxText, QStringLiteral("loading"));
  EXPECT_EQ(slow.boxTitle, QStringLiteral("yomiku"));
  EXPECT_GE(slow.ticks, 10);
  // Gone once the work is done.
  EXPECT_FALSE(AnyBoxVisible(window));
}

// A load reads, then makes its list: two works of one command, whose second
// counts from the first's start, and whose box stays up from the one to the
// next and goes with the command.
TEST(RunWithProgress, TheWorksOfOneSpellShareTheirSecondAndTheirBox) {
  QWidget window;
  window.show();
  {
    ProgressSpell spell;
    EXPECT_FALSE(Watch(window, 600ms, &spell).boxShown);
    const Seen second = Watch(window, 700ms, &spell, QStringLiteral("merging"));
    EXPECT_TRUE(second.boxShown);
    EXPECT_EQ(second.boxText, QStringLiteral("merging"));
    EXPECT_TRUE(AnyBoxVisible(window));
    const Seen third = Watch(window, 100ms, &spell, QStringLiteral("saving"));
    EXPECT_TRUE(third.boxShown);
    EXPECT_EQ(third.boxText, QStringLiteral("saving"));
  }
  EXPECT_FALSE(AnyBoxVisible(window));
}

TEST(RunWithProgress, GivesTheCallerWhatTheWorkThrew) {
  QWidget window;
  EXPECT_THROW(RunWithProgress(&window, QStringLiteral("yomiku"), QStringLiteral("saving"),
                               [] { throw std::length_error("too large"); }),
               std::length_error);
  // And the caller's thread goes on: a second work runs as the first did.
  int runs = 0;
  RunWithProgress(&window, QStringLiteral("yomiku"), QStringLiteral("saving"), [&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace yomiku::platform
