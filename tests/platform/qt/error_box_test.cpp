#include "platform/qt/error_box.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/fake_ui_services.h"

namespace yomiku::platform {
namespace {

TEST(ErrorBoxText, FullStopAfterACharacterThatSortsAfterIt) {
  struct Case {
    std::string message, shown;
  } cases[] = {
      {"", ""},
      {"disk full", "disk full."},
      {"done.", "done."},
      {"what?", "what?."},        // '?' (0x3F) sorts after '.'
      {"a-", "a-"},               // '-' (0x2D) sorts before '.'
      {"\x82\xF1", "\x82\xF1."},  // ん: a two-byte character
      {"\x83\x5C", "\x83\x5C."},  // ソ, whose trail byte is a backslash
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(Guarded, ShowsTheErrorAndGoesOn) {
  FakeUiServices services;
  bool after = false;
  Guarded(services, nullptr, [] { throw EFOpenError("\x83\x74\x83\x40\x83\x43\x83\x8B x"); });
  Guarded(services, nullptr, [] { throw std::bad_alloc(); });
  Guarded(services, nullptr, [] { throw 42; });
  Guarded(services, nullptr, [&] { after = true; });
  ASSERT_EQ(services.errors.size(), 3u);
  EXPECT_EQ(services.errors[0], ToQString("\x83\x74\x83\x40\x83\x43\x83\x8B x."));
  EXPECT_TRUE(after);
}

TEST(SjisQString, RoundTripAndRefusal) {
  const std::string sjis = "\x82\xA0\x81\x60\x5C\xB1";  // あ～\ｱ
  EXPECT_EQ(FromQString(ToQString(sjis)).value(), sjis);
  EXPECT_EQ(FromQString(QString(QChar(0x301C))).value(), "\x81\x60");  // wave dash from an IME
  EXPECT_FALSE(FromQString(QString(QChar(0x00E9))).has_value());       // é has no Shift_JIS form
  EXPECT_EQ(FromQStringLossy(QStringLiteral("a") + QChar(0x00E9)), "a?");
}

}  // namespace
}  // namespace yomiku::platform
