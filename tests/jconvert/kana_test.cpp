// The half-width katakana table and the sound-mark merging, checked against the
// full-width characters spelled in UTF-8 and encoded by iconv.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hex.h"
#include "iconv_support.h"
#include "jconvert/jconvert.h"

namespace yomiku::jconvert {
namespace {

using test::Hex;
using test::ToHex;

// The full-width replacement of each byte 0xA1-0xDF, in order.
constexpr std::u8string_view kFullWidth =
    u8"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
    u8"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

// Kana that take a sound mark, with the merged character.
struct Merge {
  // The kana and its mark are single Shift_JIS bytes; the merged character is UTF-8 and has to
  // pass through JisOf before it can be compared.
  std::uint8_t kana;
  std::uint8_t mark;
  std::u8string_view merged;
};
// 0xCA to 0xCE stand here twice, once with each mark, so a lookup must match both bytes. A pair
// that is absent must stay two characters.
constexpr Merge kMerges[] = {
    {0xB3, 0xDE, u8"ヴ"}, {0xB6, 0xDE, u8"ガ"}, {0xB7, 0xDE, u8"ギ"}, {0xB8, 0xDE, u8"グ"},
    {0xB9, 0xDE, u8"ゲ"}, {0xBA, 0xDE, u8"ゴ"}, {0xBB, 0xDE, u8"ザ"}, {0xBC, 0xDE, u8"ジ"},
    {0xBD, 0xDE, u8"ズ"}, {0xBE, 0xDE, u8"ゼ"}, {0xBF, 0xDE, u8"ゾ"}, {0xC0, 0xDE, u8"ダ"},
    {0xC1, 0xDE, u8"ヂ"}, {0xC2, 0xDE, u8"ヅ"}, {0xC3, 0xDE, u8"デ"}, {0xC4, 0xDE, u8"ド"},
    {0xCA, 0xDE, u8"バ"}, {0xCB, 0xDE, u8"ビ"}, {0xCC, 0xDE, u8"ブ"}, {0xCD, 0xDE, u8"ベ"},
    {0xCE, 0xDE, u8"ボ"}, {0xCA, 0xDF, u8"パ"}, {0xCB, 0xDF, u8"ピ"}, {0xCC, 0xDF, u8"プ"},
    {0xCD, 0xDF, u8"ペ"}, {0xCE, 0xDF, u8"ポ"},
};

// JIS X 0208 bytes (bit 7 clear) of UTF-8 text, through iconv's EUC-JP.
std::string JisOf(std::u8string_view utf8) {
  const auto euc = test::Iconv(
      "UTF-8", "EUC-JP", std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
  // Text that equals no expected JIS pair, so a refusal by iconv shows up as a mismatch in the
  // calling test.
  if (!euc) return "(iconv refused)";
  std::string jis = *euc;
  // EUC-JP sets bit 7 on both bytes of a JIS X 0208 pair: A5 AB becomes 25 2B.
  for (char& b : jis) b = static_cast<char>(b & 0x7F);
  return jis;
}

// Each full-width character is three bytes of UTF-8.
std::u8string_view FullWidthOf(std::uint8_t kana) {
  // The offset counts UTF-8 bytes: 0xB6 gives (0xB6 - 0xA1) * 3 = 63, the start of the 22nd
  // character, カ.
  return kFullWidth.substr((kana - 0xA1) * 3, 3);
}

const std::string kToTwoByte = Hex("1B 24 42");

// Checks the table twice: through a conversion of all 63 kana in one run, then entry by entry, so
// a failure names the byte.
TEST(HalfKanaTable, GivesTheFullWidthCharacterOfEveryKana) {
  std::string sjis;
  for (int b = 0xA1; b <= 0xDF; ++b) sjis.push_back(static_cast<char>(b));
  // No kana in this run is followed by a mark it merges with.
  EXPECT_EQ(ToHex(SjisToJis(sjis)), ToHex(kToTwoByte + JisOf(kFullWidth)));
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const auto kana = static_cast<std::uint8_t>(b);
    const std::string jis = JisOf(FullWidthOf(kana));
    // The row helper supplies the first JIS byte and the table the second. For 0xB6 the index is
    // 0x36 - 0x20 = 0x16, and the two must give 25 and 2B.
    EXPECT_EQ(HalfKanaRow(kana), static_cast<std::uint8_t>(jis[0])) << b;
    EXPECT_EQ(HalfKanaTable[(b & 0x7F) - 0x20], static_cast<std::uint8_t>(jis[1])) << b;
  }
}

std::optional<std::u8string_view> MergedOf(std::uint8_t kana, std::uint8_t mark) {
  for (const auto& m : kMerges) {
    if (m.kana == kana && m.mark == mark) return m.merged;
  }
  return std::nullopt;
}

// Tries each of the 63 kana with both marks, through Shift_JIS and EUC-JP, so a merge too many
// fails as surely as one missing.
TEST(HalfKanaTable, MergesExactlyTheVoicedAndSemiVoicedKana) {
  for (int b = 0xA1; b <= 0xDF; ++b) {
    for (const std::uint8_t mark : {0xDE, 0xDF}) {
      const auto kana = static_cast<std::uint8_t>(b);
      const auto merged = MergedOf(kana, mark);
      // One escape sequence covers either outcome: B3 DE expects the single pair of ヴ, while B3 DF
      // expects two pairs, ウ and then the mark as a character of its own.
      const std::string expected =
          kToTwoByte +
          (merged ? JisOf(*merged) : JisOf(FullWidthOf(kana)) + JisOf(FullWidthOf(mark)));
      std::string sjis{static_cast<char>(kana), static_cast<char>(mark)};
      EXPECT_EQ(ToHex(SjisToJis(sjis)), ToHex(expected)) << b << " " << int{mark};
      // In EUC-JP the mark carries its own 0x8E, so a merge has to consume four bytes instead of
      // two.
      std::string euc{'\x8E', static_cast<char>(kana), '\x8E', static_cast<char>(mark)};
      EXPECT_EQ(ToHex(EucToJis(euc)), ToHex(expected)) << b << " " << int{mark};
      // EUC-JP kana are looked up by their low seven bits.
      euc[1] = static_cast<char>(kana & 0x7F);
      EXPECT_EQ(ToHex(EucToJis(euc)), ToHex(expected)) << b << " " << int{mark};
    }
  }
}

TEST(KanaHelpers, AdvancePastWhatTheyConsume) {
  struct Case {
    // The helper starts reading at position and must leave it at next, the index of the first byte
    // it did not consume.
    const char* text;
    std::size_t position;
    const char* bytes;
    std::size_t next;
  };
  // A mark that does not merge is left for the next call: B6 DF advances by 1, B6 DE by 2. A mark
  // in first place is converted like any other kana.
  const Case sjisCases[] = {
      {"B6 DE", 0, "25 2C", 2}, {"B6 DF", 0, "25 2B", 1}, {"61 CA DF", 1, "25 51", 3},
      {"B6", 0, "25 2B", 1},    {"DE DE", 0, "21 2B", 1},
  };
  for (const auto& c : sjisCases) {
    const std::string text = Hex(c.text);
    std::size_t position = c.position;
    const auto bytes = SjisKanaToJis(text, position);
    EXPECT_EQ(ToHex(std::string(bytes.begin(), bytes.end())), c.bytes) << c.text;
    EXPECT_EQ(position, c.next) << c.text;
  }
  // A mark without its own 0x8E is not merged, so 8E B6 DE advances by 2 only. A lone 8E also
  // advances by 2, which leaves position one past the end of the text; a loop over it must compare
  // with <, not !=.
  const Case eucCases[] = {
      {"8E B6 8E DE", 0, "25 2C", 4}, {"8E B6 8E DF", 0, "25 2B", 2}, {"8E B6 DE", 0, "25 2B", 2},
      {"8E", 0, "22 2E", 2},          {"8E 8E B6", 0, "22 2E", 2},    {"8E A0", 0, "25 00", 2},
  };
  for (const auto& c : eucCases) {
    const std::string text = Hex(c.text);
    std::size_t position = c.position;
    const auto bytes = EucKanaToJis(text, position);
    EXPECT_EQ(ToHex(std::string(bytes.begin(), bytes.end())), c.bytes) << c.text;
    EXPECT_EQ(position, c.next) << c.text;
  }
}

}  // namespace
}  // namespace yomiku::jconvert
