#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hex.h"
#include "jconvert/jconvert.h"

namespace yomiku::jconvert {
namespace {

using test::Hex;

struct CodeCase {
  const char* bytes;
  std::int32_t code;
};

// A copy in a heap block of exactly its size, so that AddressSanitizer reports
// any read past the view.
std::int32_t DetectExact(const std::string& text) {
  const std::unique_ptr<char[]> block(new char[text.size()]);
  text.copy(block.get(), text.size());
  return DetectCharCode(std::string_view(block.get(), text.size()));
}

TEST(DetectCharCode, ClassifiesByTheFirstDecisiveByte) {
  const CodeCase cases[] = {
      {"", ccAscii},
      {"61 62 63 09 0A 7F 08", ccAscii},
      {"07", ccBinary},
      {"00", ccBinary},
      {"FF", ccBinary},
      // Escape sequences: only ESC $ B, ESC $ @ and ESC ( I decide.
      {"1B 28 42 61", ccAscii},
      {"1B 28 42 1B 24 42", ccJis},
      {"1B 24 40", ccJisOld},
      {"1B 24 42", ccJis},
      {"1B", ccAscii},
      {"1B 24", ccAscii},
      {"1B 24 41 B1", ccSjis},
      {"1B 81", ccAscii},
      {"1B 24 81 24 42", ccAscii},
      {"B1 B1 1B 24 42", ccJis},
      {"82 A0 1B 24 42", ccSjis},
      {"1B 24 42 82 A0", ccJis},
      {"B1 E0 1B 24 42", ccJis},
      // Half-width katakana of JIS: ESC ( I wherever it stands, and SO before
      // one or more of its bytes 0x21-0x5F and SI, which no other code holds.
      {"61 09 1B 28 49 31 32 33 1B 28 42 0A", ccJis},
      {"1B 28 49", ccJis},
      {"1B 28 4A 61", ccAscii},
      {"82 A0 1B 28 49 31", ccSjis},
      {"61 09 0E 31 32 33 0F 0A", ccJis},
      {"0E 5F 0F 82 A0", ccJis},
      {"0E 0F", ccAscii},
      {"0E 31 32", ccAscii},
      {"0E 31 60 0F", ccAscii},
      {"0E 31 0A 0F", ccAscii},
      {"0E 82 A0 0F", ccSjis},
      // ESC $ ( and a plane of JIS X 0208, 0212 or 0213.
      {"61 1B 24 28 44 30 21", ccJis},
      {"1B 24 28 51", ccJis},
      {"1B 24 28 41 B1", ccSjis},
      {"1B 24 28", ccAscii},
      // Bytes that begin a character of neither code.
      {"80 A0", ccAscii},
      {"80 A4 A2", ccEucOrSjis},
      // A lead byte whose character breaks off is evidence for neither code.
      {"81", ccAscii},
      {"9F", ccAscii},
      {"F0", ccAscii},
      {"FA", ccAscii},
      {"FE", ccAscii},
      {"81 0A", ccAscii},
      {"FA 0A", ccAscii},
      {"F0 0A", ccAscii},
      {"8E 3F", ccAscii},
      {"8E 7F", ccAscii},
      {"8E FD", ccAscii},
      // A byte that one code cannot read decides for the other once the
      // other has read the character through it.
      {"82 A0", ccSjis},
      {"81 40", ccSjis},
      {"87 40", ccSjis},        // NEC row 13: no EUC-JP character
      {"FA 40", ccSjis},        // IBM extension
      {"FB FC 8B B4", ccSjis},  // the IBM kanji of 髙橋, then a pair EUC-JP cannot read
      {"FB FC", ccSjis},        // EUC-JP has no row 91
      {"E0 40", ccSjis},
      {"E0 A0", ccSjis},
      {"8E 40", ccSjis},
      {"8E A0", ccSjis},
      {"8E E0", ccSjis},
      {"8E FC", ccSjis},
      {"B1", ccSjis},  // a half-width katakana; EUC-JP's pair breaks off at the end
      {"B1 40", ccSjis},
      {"B1 9F", ccSjis},
      {"B1 0A", ccSjis},
      {"B1 A0", ccSjis},  // neither reads the A0; Shift_JIS has read the B1
      {"B1 E0 9D", ccSjis},
      {"B1 E0 8E", ccSjis},
      {"E0 A1 88 9F", ccSjis},
      {"8E B1 82 A0", ccSjis},
      {"F0 A1", ccEuc},  // row 80: no Shift_JIS pair begins with F0
      {"F4 A1", ccEuc},
      {"A1 FE", ccEuc},  // no Shift_JIS pair ends in FE
      {"B1 F0", ccEuc},
      {"E0 FD", ccEuc},
      {"EF FE", ccEuc},
      {"B0 E0 09", ccEuc},  // Shift_JIS would pair the E0 with the TAB
      // Both read the bytes whole: EUC-JP or Shift_JIS.
      {"B1 B1", ccEucOrSjis},
      {"A4 A2", ccEucOrSjis},
      {"A4 A2 FE", ccEucOrSjis},
      {"E0 A1", ccEucOrSjis},
      {"E0 FC", ccEucOrSjis},
      {"8E B1", ccEucOrSjis},
      {"B1 E0 41 81", ccEucOrSjis},
      {"B1 E0 FD", ccEucOrSjis},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectExact(Hex(c.bytes)), c.code) << c.bytes;
  }
}

TEST(DetectCharCode, EscapeWithAnythingButDollarIsNoJis) {
  for (int x = 0x08; x <= 0xFE; ++x) {
    if (x == 0x24 || x == 0x1B) continue;  // ESC ESC $ B holds ESC $ B
    std::string text = Hex("1B 00 24 42");
    text[1] = static_cast<char>(x);
    EXPECT_NE(DetectCharCode(text), ccJis) << x;
    if (x < 0x80) {
      EXPECT_EQ(DetectCharCode(text), ccAscii) << x;
    }
  }
}

TEST(DetectCharCode, BinaryPrescanCoversOnlyTheFirst512Bytes) {
  // Decided before the 0x01, which lies beyond the prescan.
  EXPECT_EQ(DetectCharCode(Hex("82 A0") + std::string(600, 'a') + Hex("01")), ccSjis);
  EXPECT_EQ(DetectCharCode(Hex("82 A0 01")), ccBinary);
  EXPECT_EQ(DetectCharCode(std::string(511, 'a') + Hex("01")), ccBinary);
  // Beyond the prescan the main scan finds it while still undecided.
  EXPECT_EQ(DetectCharCode(std::string(512, 'a') + Hex("01")), ccBinary);
  EXPECT_EQ(DetectCharCode(std::string(700, 'a') + Hex("B1 B1 FF")), ccBinary);
  // An FF is no part of any character of either code.
  EXPECT_EQ(DetectCharCode(std::string(512, 'a') + Hex("B1 FF")), ccBinary);
  EXPECT_EQ(DetectCharCode(std::string(510, 'a') + Hex("B1 FF")), ccBinary);  // FF is byte 512
}

// The scan skips plain 7-bit bytes a word at a time; a deciding byte must be
// found at every offset and alignment.
TEST(DetectCharCode, FindsDecidingBytesAtEveryOffset) {
  for (std::size_t k = 0; k < 100; ++k) {
    const std::string lead(k, 'a');
    EXPECT_EQ(DetectExact(lead + Hex("1B 24 42") + std::string(40, 'b')), ccJis) << k;
    EXPECT_EQ(DetectExact(lead + Hex("1B 24 40")), ccJisOld) << k;
    EXPECT_EQ(DetectExact(lead + Hex("1B 28 49") + std::string(40, 'b')), ccJis) << k;
    EXPECT_EQ(DetectExact(lead + Hex("0E 31 0F") + std::string(40, 'b')), ccJis) << k;
    EXPECT_EQ(DetectExact(lead + Hex("0E 31") + std::string(40, 'b')), ccAscii) << k;
    EXPECT_EQ(DetectExact(lead + Hex("82 A0") + std::string(40, 'b')), ccSjis) << k;
    EXPECT_EQ(DetectExact(lead + Hex("A4 A2")), ccEucOrSjis) << k;
    EXPECT_EQ(DetectExact(lead + Hex("B1")), ccSjis) << k;
    EXPECT_EQ(DetectExact(std::string(512 + k, 'a') + Hex("07") + std::string(40, 'b')), ccBinary)
        << k;
    EXPECT_EQ(DetectExact(std::string(512 + k, 'a') + Hex("FF")), ccBinary) << k;
    EXPECT_EQ(DetectExact(lead + Hex("1B") + std::string(40, 'b')), ccAscii) << k;
  }
}

TEST(DetectCharCode, ViewEndsWhereItsBytesEnd) {
  const std::string buffer = Hex("61 B1 B1 1B 24 42");
  // B1 alone pairs with the implied 0, not with the B1 that follows in memory.
  EXPECT_EQ(DetectCharCode(std::string_view(buffer).substr(1, 1)), ccSjis);
  EXPECT_EQ(DetectCharCode(std::string_view(buffer).substr(3, 2)), ccAscii);
  EXPECT_EQ(DetectCharCode(std::string_view(buffer).substr(1, 2)), ccEucOrSjis);
}

TEST(DetectReturnCode, ReportsTheFirstLineBreak) {
  const CodeCase cases[] = {
      {"", rcNone},       {"61 62", rcNone},  {"61 62 63 0D", rcCr}, {"61 62 63 0D 0A", rcCrLf},
      {"0A 0D 0A", rcLf}, {"0D 61 0A", rcCr}, {"0D 0D 0A", rcCr},    {"61 0A 0D", rcLf},
  };
  for (const auto& c : cases) {
    const std::string text = Hex(c.bytes);
    const std::unique_ptr<char[]> block(new char[text.size()]);
    text.copy(block.get(), text.size());
    EXPECT_EQ(DetectReturnCode(std::string_view(block.get(), text.size())), c.code) << c.bytes;
  }
  const std::string buffer = Hex("0D 0A");
  EXPECT_EQ(DetectReturnCode(std::string_view(buffer).substr(0, 1)), rcCr);
}

}  // namespace
}  // namespace yomiku::jconvert
