// TSpinEditEx: the change notification's clamping and the wheel.
#include "ui/config/spin_edit_ex.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>
#include <vector>

#include "tests/support/key_input.h"

namespace {

// A box bounded to 10..100 that starts at 20. OnChange is connected after setValue, so seen begins
// empty and records the text at each notification a test causes.
struct SpinEditExTest : ::testing::Test {
  void SetUp() override {
    spin.MinValue = 10;
    spin.MaxValue = 100;
    spin.setValue(20);
    QObject::connect(&spin, &TSpinEditEx::OnChange,
                     [this] { seen.push_back(spin.edit()->text()); });
  }
  // One wheel event of delta; true when the box took it.
  bool wheel(int delta) {
    // The delta is an angle in which 120 stands for one notch, so 60 is half a notch.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&spin, &event);
    return event.isAccepted();
  }
  void focus() {
    ASSERT_TRUE(ShowActive(&spin));
    spin.edit()->setFocus();
    ASSERT_TRUE(spin.edit()->hasFocus());
  }
  TSpinEditEx spin;
  std::vector<QString> seen;
};

TEST_F(SpinEditExTest, TypingOutOfBoundsIsCorrectedAtEachKeystrokeAndNotifiesTwice) {
  // With the old text selected, "7" replaces "20". It is reported as typed, then raised to 10, and
  // that correction is a change of its own. Next "5" makes "105", which drops to 100.
  spin.edit()->selectAll();
  TypeText(spin.edit(), QStringLiteral("7"));
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("10"));
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("7"), QStringLiteral("10")}));

  seen.clear();
  TypeText(spin.edit(), QStringLiteral("5"));  // "105"
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("100"));
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("105"), QStringLiteral("100")}));
}

TEST_F(SpinEditExTest, ANonNumberStaysAsTyped) {
  for (const char* text : {"", "-", "+"}) {
    spin.edit()->setText(QString::fromLatin1(text));
    EXPECT_EQ(spin.edit()->text(), QString::fromLatin1(text));
    // Text that is no number reads as MinValue, here 10, though the box still shows what was
    // typed.
    EXPECT_EQ(spin.Value(), 10);
  }
}

TEST_F(SpinEditExTest, EqualBoundsSnapEveryOtherNumberBack) {
  spin.MinValue = spin.MaxValue = 50;
  spin.setValue(70);  // the setter leaves it, the notification does not
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("50"));
  spin.stepDown();
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("50"));
}

TEST_F(SpinEditExTest, WheelStepsOncePerNotchWhileFocused) {
  focus();
  EXPECT_TRUE(wheel(120));
  EXPECT_EQ(spin.Value(), 21);
  EXPECT_TRUE(wheel(-240));
  EXPECT_EQ(spin.Value(), 19);
  // Partial turns add up to a notch.
  EXPECT_TRUE(wheel(60));
  EXPECT_EQ(spin.Value(), 19);
  EXPECT_TRUE(wheel(60));
  EXPECT_EQ(spin.Value(), 20);
  // From a non-number: MinValue + Increment.
  spin.edit()->setText(QStringLiteral("-"));
  wheel(120);
  // The "-" counts as 10 and one step adds 1.
  EXPECT_EQ(spin.Value(), 11);
}

TEST_F(SpinEditExTest, WheelAtABoundRaisesNoChange) {
  focus();
  // Setting the value may notify as well, so the log is emptied before the wheel turns.
  spin.setValue(100);
  seen.clear();
  EXPECT_TRUE(wheel(120));
  spin.setValue(10);
  seen.clear();
  EXPECT_TRUE(wheel(-120));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(spin.Value(), 10);
}

TEST_F(SpinEditExTest, WheelWithoutTheFocusGoesToTheParent) {
  // The box was never shown and has no focus. Leaving the event unaccepted is what lets Qt offer
  // it to a parent.
  EXPECT_FALSE(wheel(120));
  EXPECT_EQ(spin.Value(), 20);
}

}  // namespace
