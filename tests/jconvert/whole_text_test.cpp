#include "jconvert/whole_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "hex.h"
#include "jconvert/jconvert.h"
#include "reference.h"

namespace yomiku::jconvert {
namespace {

using test::Hex;

// A heap block of exactly the text's size: AddressSanitizer reports any read
// past the view.
template <typename F>
auto OnExactCopy(const std::string& text, F f) {
  const std::unique_ptr<char[]> block(new char[text.size()]);
  text.copy(block.get(), text.size());
  return f(std::string_view(block.get(), text.size()));
}

TEST(ReadsWhole, EachCodeAsDetectionReadsIt) {
  const struct {
    const char* bytes;
    bool euc, sjis, ascii;
  } cases[] = {
      {"", true, true, true},
      {"61 09 62 0D 0A 7F 08 1B", true, true, true},
      // あ in EUC-JP is two half-width katakana in Shift_JIS.
      {"A4 A2", true, true, false},
      // あ in Shift_JIS; 0x82 begins nothing in EUC-JP.
      {"82 A0", false, true, false},
      // Second bytes of Shift_JIS include 0x40-0x7E, never 0x7F.
      {"82 41", false, true, false},
      {"82 7F", false, false, false},
      {"82 0A", false, false, false},
      // Cut off by the end of the text.
      {"82", false, false, false},
      {"A4", false, true, false},
      // Rows without a character: EUC-JP 9-15 and 85-94; Shift_JIS's 0x85,
      // 0x86, 0xEB, 0xEC, 0xEF-0xF9 and 0xFD-0xFF begin nothing.
      {"AD A1", false, true, false},
      {"F5 A1", false, false, false},
      {"85 40", false, false, false},
      {"F0 40", false, false, false},
      // IBM extension 髙 (FB FC) and NEC row 13 ① (87 40) are Shift_JIS.
      {"FB FC", false, true, false},
      {"87 40", false, true, false},
      // Half-width katakana in EUC-JP after 0x8E, and 0x8F's three bytes.
      // In Shift_JIS 8E and 8F begin pairs that take any byte 0x80-0xFC.
      {"8E B1", true, true, false},
      {"8E A0", false, true, false},
      {"8F B0 A1", true, true, false},
      {"8F B0 41", false, true, false},
      {"80", false, false, false},
      // Where the sixteen-byte steps go a byte at a time: a kana cut off at
      // the end of a step that is the end of the text.
      {"51 51 51 51 51 51 51 51 51 51 51 51 51 51 51 8E", false, false, false},
      {"A0", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string text = Hex(c.bytes);
    const auto whole = [&](std::int32_t code) {
      return OnExactCopy(text, [&](std::string_view v) { return ReadsWhole(v, code); });
    };
    EXPECT_EQ(whole(ccEuc), c.euc);
    EXPECT_EQ(whole(ccSjis), c.sjis);
    EXPECT_EQ(whole(ccAscii), c.ascii);
    EXPECT_FALSE(whole(ccJis));
  }
}

TEST(ReadsWhole, AgreesWithThePlainReadingAtEveryPlaceOfAPair) {
  // Each pair, broken or whole, at each of 40 places in text of whole
  // characters of both codes, with 8E B1 and 8F B0 A1 near: every path of
  // the sixteen-byte steps, the byte-at-a-time one and the carry between.
  const char* pairs[] = {"82 A0", "A4 A2",    "8E B1", "8F B0 A1", "AD A1", "82 0A",
                         "A4 0A", "81 81 81", "8E",    "8F B0",    "FB FC", "F5 A1"};
  for (const char* pair : pairs) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text(at, 'x');
      text +=
          Hex(pair) + std::string(3, 'y') + Hex("A4 A2 A4 A4 8E B1 A4 A6") + std::string(9, 'z');
      SCOPED_TRACE(std::string(pair) + " at " + std::to_string(at));
      for (const std::int32_t code : {ccEuc, ccSjis}) {
        EXPECT_EQ(OnExactCopy(text, [&](std::string_view v) { return ReadsWhole(v, code); }),
                  reference::ReadsWhole(text, code));
      }
    }
  }
}

TEST(JisCarriesWhole, PrintableAsciiAndTheRowsOfJisX0208) {
  const struct {
    const char* sjis;
    bool carried;
  } cases[] = {
      {"", true},
      {"61 09 7E 0D 0A 20", true},
      {"82 A0 09 88 9F 0A EA A4 EF FC", true},  // あ 亜 熙 and row 94
      {"81 40 81 7E 81 80", true},
      {"7F", false},        // DEL
      {"1B 24 42", false},  // an escape of the text itself
      {"0E", false},        // SO
      {"08", false},        // backspace
      {"B1", false},        // half-width katakana ｱ
      {"FA 40", false},     // IBM extension, beyond row 94
      {"F0 40", false},     // user-defined
      {"82 7F", false},     // no second byte
      {"82 0A", false},     // cut by a line break
      {"82", false},        // cut by the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sjis);
    const std::string text = Hex(c.sjis);
    // Alone and after 15 and 31 bytes of あ, where the sixteen-byte steps
    // carry a pair from one step to the next.
    for (const std::string& around : {text, std::string(15, 'x') + text,
                                      Hex("82 A0 82 A0 82 A0 82 A0 82 A0 82 A0 82 A0 82 A0 82") +
                                          Hex("A0 ") + text + "\n" + std::string(17, 'y')}) {
      EXPECT_EQ(OnExactCopy(around, [](std::string_view v) { return JisCarriesWhole(v); }),
                c.carried);
    }
    if (c.carried) {
      EXPECT_EQ(JisToSjis(SjisToJis(text, JisAscii::Ascii)), text);
    }
  }
}

TEST(FindBinaryByte, FirstByteBelowBackspaceOrFF) {
  const struct {
    std::string text;
    std::size_t at;
  } cases[] = {
      {"", std::string_view::npos},
      {Hex("08 09 0A 0D 1B 7F FE"), std::string_view::npos},
      {Hex("07"), 0},
      {Hex("61 00"), 1},
      {Hex("61 FF 01"), 1},
      {std::string(100, 'a') + Hex("06") + std::string(40, 'b') + Hex("FF"), 100},
      {std::string(63, 'a') + Hex("FF"), 63},
      {std::string(64, 'a') + Hex("01"), 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OnExactCopy(c.text, [](std::string_view v) { return FindBinaryByte(v); }), c.at);
  }
}

TEST(CleanPrefix, WholeBlocksOfSixtyFourUpToTheFirstBinaryByteOrEscape) {
  const std::string a(200, 'a');
  const struct {
    std::string text;
    std::size_t clean;
  } cases[] = {
      {"", 0},
      {std::string(63, 'a'), 0},  // no whole block
      {a, 192},
      {Hex("08 09 0A 0D 7F FE") + a, 192},
      {Hex("1B") + a, 0},
      {std::string(63, 'a') + Hex("FF") + a, 0},
      {std::string(64, 'a') + Hex("1B") + a, 64},
      {std::string(130, 'a') + Hex("07") + a, 128},
      {std::string(191, 'a') + Hex("00") + a, 128},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OnExactCopy(c.text, [](std::string_view v) { return CleanPrefix(v); }), c.clean)
        << c.text.size();
  }
}

}  // namespace
}  // namespace yomiku::jconvert
