// UTF-8 validation and detection, and the Shift_JIS to Unicode tables against
// glibc's CP932.
#include "jconvert/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "hex.h"
#include "iconv_support.h"
#include "jconvert/jconvert.h"

namespace yomiku::jconvert::test {
namespace {

const struct {
  const char* name;
  std::string_view hex;
  bool valid;
} kSequences[] = {
    {"ASCII", "61 7F", true},
    {"two bytes, lowest and highest", "C2 80 DF BF", true},
    {"three bytes", "E0 A0 80 E3 81 82 EF BF BF", true},
    {"four bytes, lowest and highest", "F0 90 80 80 F4 8F BF BF", true},
    {"last before the surrogates, first after", "ED 9F BF EE 80 80", true},
    {"lone continuation", "80", false},
    {"two continuations", "C2 80 80", false},
    {"overlong two bytes", "C1 BF", false},
    {"overlong three bytes", "E0 9F BF", false},
    {"overlong four bytes", "F0 8F BF BF", false},
    {"surrogate", "ED A0 80", false},
    {"above U+10FFFF", "F4 90 80 80", false},
    {"first byte F5", "F5 80 80 80", false},
    {"FF", "FF", false},
    {"cut two bytes", "C3", false},
    {"cut three bytes", "E3 81", false},
    {"cut four bytes", "F0 9F 98", false},
    {"lead then ASCII", "E3 41 82", false},
    {"lead then lead", "E3 E3 81 82", false},
};

// Each sequence at every place of a text long enough for the 32-byte blocks,
// so that it falls across a block's edge and at the text's end.
TEST(IsValidUtf8, JudgesEverySequenceWhereverItStands) {
  for (const auto& c : kSequences) {
    const std::string seq = Hex(c.hex);
    for (std::size_t before = 0; before <= 70; ++before) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
        const std::string text = std::string(before, 'a') + seq + std::string(after, 'b');
        ASSERT_EQ(IsValidUtf8(text), c.valid) << c.name << " at " << before << "+" << after;
        ASSERT_EQ(IsValidUtf8Scalar(text), c.valid) << c.name << " at " << before;
      }
    }
  }
  EXPECT_TRUE(IsValidUtf8(""));
}

TEST(DetectFileCharCode, UtfEightInFrontOfTheOldDetection) {
  const struct {
    std::string_view hex;
    std::int32_t code;
  } cases[] = {
      {"E3 81 82 09 E4 BA 9C 0A", ccUtf8},
      {"EF BB BF 61 0A", ccUtf8},        // the mark alone
      {"F0 9F 98 80 09 61 0A", ccUtf8},  // four bytes first, once EUC-JP
      {"61 09 62 0A", ccAscii},          // no multi-byte sequence
      {"82 A0 09 88 9F 0A", ccSjis},
      {"A4 A2 09 B0 A1 0A", DetectCharCode(Hex("A4 A2 09 B0 A1 0A"))},
      {"EF BB BF 61 FF 0A", DetectCharCode(Hex("EF BB BF 61 FF 0A"))},  // broken after the mark
      {"E3 81 82 01 0A", DetectCharCode(Hex("E3 81 82 01 0A"))},        // a control byte: binary
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFileCharCode(Hex(c.hex)), c.code) << c.hex;
}

// Every two-byte code decodes as glibc's CP932 does, but for the seven codes
// that take nkf's form; every character CP932 writes in two bytes leads to the
// code iconv gives it.
TEST(SjisUnicodeTables, AgreeWithIconvExceptForNkfForms) {
  int codes = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::string> utf8 = Iconv("CP932", "UTF-8", sjis);
      const char32_t windows = SjisCodeWindowsForm(code);
      char buffer[4];
      const char32_t c = SjisCodeToUnicode(code);
      if (windows != 0) {
        ASSERT_EQ(*utf8, std::string(buffer, PutUtf8(windows, buffer))) << std::hex << code;
        EXPECT_EQ(UnicodeToSjisCode(c), code);
        EXPECT_EQ(UnicodeToSjisCode(windows), code);
        continue;
      }
      if (!utf8) {
        ASSERT_EQ(c, 0u) << std::hex << code;
        continue;
      }
      ASSERT_EQ(*utf8, std::string(buffer, PutUtf8(c, buffer))) << std::hex << code;
      const std::optional<std::string> back = Iconv("UTF-8", "CP932", *utf8);
      ASSERT_EQ(ToHex(*back), ToHex(std::string{static_cast<char>(UnicodeToSjisCode(c) >> 8),
                                                static_cast<char>(UnicodeToSjisCode(c))}))
          << std::hex << code;
      ++codes;
    }
  }
  EXPECT_EQ(codes, 9604 - 7);
  EXPECT_EQ(SjisCodeToUnicode(0x8160), U'\u301C');
  EXPECT_EQ(UnicodeToSjisCode(U'\uFF71'), 0xB1);  // half-width katakana, one byte
  EXPECT_EQ(UnicodeToSjisCode(U'\U0001F600'), 0);
}

TEST(EucPlane2, JisX0213PlaneTwoInItsRowsJisX0212Elsewhere) {
  EXPECT_EQ(EucPlane2ToUnicode(0xA1, 0xA1), U'\U00020089');  // plane 2, 1-1
  EXPECT_EQ(EucPlane2ToUnicode(0xB0, 0xA1), U'\u4E02');      // JIS X 0212, 16-01
  EXPECT_EQ(EucPlane2ToUnicode(0xA2, 0xA1), 0u);             // row 2: nothing in either
  EXPECT_EQ(UnicodeToEucPlane2(U'\U00020089'), 0xA1A1);
  EXPECT_EQ(UnicodeToEucPlane2(U'\u3042'), 0);
}

}  // namespace
}  // namespace yomiku::jconvert::test
