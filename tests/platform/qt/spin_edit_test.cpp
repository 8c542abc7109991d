// The spin edit as the settings' numeric boxes rely on it: reading the text,
// the setter's bounding, stepping, the typing filter and the focus loss.
#include "platform/qt/spin_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QToolButton>
#include <limits>

#include "tests/support/key_input.h"

using yomiku::platform::ReadSpinNumber;
using yomiku::platform::SpinEdit;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The limits are exact: 2147483647 is read, 2147483648 is refused and not wrapped to kMin. The row
// of twenty nines is too large even for 64 bits, so a reader that goes through a wider integer
// must notice that overflow as well. One sign may lead, and blanks, fractions and other bases are
// refused.
TEST(ReadSpinNumberTest, ReadsSignedDecimalWithin32Bits) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"+7", 7},
      {"-30", -30},
      {"007", 7},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"$10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadSpinNumber(QString::fromLatin1(c.text)), c.value) << c.text;
  }
  // Full-width digits are no digits here.
  EXPECT_EQ(ReadSpinNumber(QStringLiteral("\uFF11")), std::nullopt);
}

// Each test starts from the text "20" with bounds 10 to 100. The bounds are set first because
// setValue bounds against what they are at the call. beeps counts the calls of onBeep, which
// reports refused typing.
struct SpinEditTest : ::testing::Test {
  void SetUp() override {
    spin.MinValue = 10;
    spin.MaxValue = 100;
    spin.setValue(20);
    spin.onBeep = [this] { ++beeps; };
  }
  SpinEdit spin;
  int beeps = 0;
};

// "9999999999" consists of digits but does not fit 32 bits, so it counts as a non-number and gives
// 10 like "abc". Reading must not repair the text, or a user half-way through "-5" would lose the
// sign.
TEST_F(SpinEditTest, ValueReadsANonNumberAsMinValueAndLeavesTheText) {
  for (const char* text : {"", "-", "+", "abc", "9999999999"}) {
    spin.edit()->setText(QString::fromLatin1(text));
    EXPECT_EQ(spin.Value(), 10) << text;
    EXPECT_EQ(spin.edit()->text(), QString::fromLatin1(text));
  }
  // Out of bounds is read as it stands; only the setter bounds.
  spin.edit()->setText(QStringLiteral("500"));
  EXPECT_EQ(spin.Value(), 500);
}

// Equal bounds mean no bounds: with both at 7, 500 is kept and not pulled to 7.
TEST_F(SpinEditTest, SetterBoundsUnlessTheBoundsAreEqual) {
  spin.setValue(5);
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("10"));
  spin.setValue(500);
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("100"));
  spin.MinValue = spin.MaxValue = 7;
  spin.setValue(500);
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("500"));
}

// The text is compared after bounding. 20 is what SetUp left, so no change; 100 is the one change;
// 150 becomes 100 again, so none.
TEST_F(SpinEditTest, SettingTheSameTextRaisesNoChange) {
  int changes = 0;
  QObject::connect(&spin, &SpinEdit::OnChange, [&changes] { ++changes; });
  spin.setValue(20);
  spin.setValue(100);
  spin.setValue(150);  // bounded to 100, the text it holds
  EXPECT_EQ(changes, 1);
}

// Buttons and keys share one step: 20 goes up to 25 and 30, three steps down give 15, and a fourth
// ends on the lower bound 10. The "-" further down is read as 10, so one step up gives 15. The
// arrow keys are not typing and must not beep.
TEST_F(SpinEditTest, ButtonsAndArrowKeysStepByIncrement) {
  spin.Increment = 5;
  spin.upButton()->click();
  EXPECT_EQ(spin.Value(), 25);
  PressKey(spin.edit(), Qt::Key_Up);
  EXPECT_EQ(spin.Value(), 30);
  spin.downButton()->click();
  PressKey(spin.edit(), Qt::Key_Down);
  PressKey(spin.edit(), Qt::Key_Down);
  EXPECT_EQ(spin.Value(), 15);
  PressKey(spin.edit(), Qt::Key_Down);
  EXPECT_EQ(spin.Value(), 10);
  // From a non-number the step starts at MinValue.
  spin.edit()->setText(QStringLiteral("-"));
  spin.upButton()->click();
  EXPECT_EQ(spin.Value(), 15);
  EXPECT_EQ(beeps, 0);
}

// NoFocus keeps the focus in the edit while a button is pressed; losing it would bring the text
// into the bounds.
TEST_F(SpinEditTest, HeldButtonsRepeatAfter400ThenEvery100Ms) {
  for (QToolButton* button : {spin.upButton(), spin.downButton()}) {
    EXPECT_TRUE(button->autoRepeat());
    EXPECT_EQ(button->autoRepeatDelay(), 400);
    EXPECT_EQ(button->autoRepeatInterval(), 100);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  }
}

// With the setter unbounded, only the step itself can stop here. Adding to kMax in 32 bits would
// overflow, which is undefined for signed integers.
TEST_F(SpinEditTest, StepsStopAtTheEndsOfThe32BitRange) {
  spin.MinValue = spin.MaxValue = 0;  // unbounded setter
  spin.setValue(kMax);
  spin.stepUp();
  EXPECT_EQ(spin.Value(), kMax);
  spin.setValue(kMin);
  spin.stepDown();
  EXPECT_EQ(spin.Value(), kMin);
}

// The filter judges single characters, not the whole text: "-1+23" gets in although it is no
// number. Refused are "a", the blank and "x", hence 3 beeps. Backspace then takes the separator
// and Delete the leading sign, and as editing keys they add no beep.
TEST_F(SpinEditTest, TypingTakesSignsDigitsAndTheDecimalSeparatorAndBeepsAtTheRest) {
  spin.edit()->clear();
  TypeText(spin.edit(), QStringLiteral("-1+2a3 x"));
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("-1+23"));
  EXPECT_EQ(beeps, 3);
  TypeText(spin.edit(), QLocale().decimalPoint());
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("-1+23") + QLocale().decimalPoint());
  PressKey(spin.edit(), Qt::Key_Backspace);
  PressKey(spin.edit(), Qt::Key_Home);
  PressKey(spin.edit(), Qt::Key_Delete);
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("1+23"));
  EXPECT_EQ(beeps, 3);
}

// Enter arrives with the text "\r", which is neither sign nor digit, yet the filter must not beep
// at it.
TEST_F(SpinEditTest, EnterIsNeitherRefusedNorTakenByTheEdit) {
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(spin.edit(), &enter);
  EXPECT_FALSE(enter.isAccepted());  // left to the dialog's default button
  EXPECT_EQ(beeps, 0);
}

// The event is sent straight to the edit, so no window has to be shown or hold the focus. 500
// becomes 100, but "-" is no number and stays as typed, though Value() would read it as 10.
TEST_F(SpinEditTest, LosingTheFocusBringsANumberIntoTheBounds) {
  const auto focusOut = [this] {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin.edit(), &out);
  };
  spin.edit()->setText(QStringLiteral("500"));
  focusOut();
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("100"));
  spin.edit()->setText(QStringLiteral("-"));
  focusOut();
  EXPECT_EQ(spin.edit()->text(), QStringLiteral("-"));
}

}  // namespace
