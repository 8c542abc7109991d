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
      // Escape sequences: only ESC $ B and ESC $ @ decide.
      {"1B 28 42 61", ccAscii},
      {"1B 28 42 1B 24 42", ccJis},
      {"1B 24 40", ccJisOld},
      {"1B 24 42", ccJis},
      {"1B", ccAscii},
      {"1B 24", ccAscii},
      {"1B 24 41 B1", ccSjis},  // ESC $ A takes three bytes, B1 then pairs with the 0
      {"1B 81", ccAscii},       // the byte after a non-$ ESC is skipped
      {"1B 24 81 24 42", ccAscii},
      // Lone first bytes.
      {"80 A0", ccAscii},
      {"81", ccSjis},
      {"9F", ccSjis},
      {"F0", ccEuc},
      {"FE", ccEuc},
      {"B1", ccSjis},  // second byte is the 0 after the text
      // 0x8E: its second byte is consumed whatever it is.
      {"8E B1", ccEucOrSjis},
      {"8E B1 82 A0", ccSjis},
      {"8E 40", ccSjis},
      {"8E A0", ccSjis},
      {"8E E0", ccSjis},
      {"8E FC", ccSjis},
      {"8E 3F", ccAscii},
      {"8E 7F", ccAscii},
      {"8E FD", ccAscii},  // FD is not examined as a first byte
      // 0xA1-0xDF.
      {"B1 B1", ccEucOrSjis},
      {"A4 A2", ccEucOrSjis},
      {"A4 A2 FE", ccEuc},
      {"B1 F0", ccEuc},
      {"B1 9F", ccSjis},
      {"B1 40", ccSjis},
      {"B1 A0", ccAscii},
      {"B1 B1 1B 24 42", ccJis},
      {"82 A0 1B 24 42", ccSjis},
      {"1B 24 42 82 A0", ccJis},
      // 0xE0-0xEF.
      {"E0 A1", ccEucOrSjis},
      {"E0 A1 88 9F", ccSjis},
      {"E0 40", ccSjis},
      {"E0 A0", ccSjis},
      {"E0 FD", ccEuc},
      {"EF FE", ccEuc},
      {"E0 FC", ccEucOrSjis},
      {"E0 3F", ccAscii},
      {"E0 7F", ccAscii},
      // The look-ahead run after 0xA1-0xDF, 0xE0-0xEF.
      {"B1 E0 41 81", ccSjis},
      {"B1 E0 41 0A 81", ccSjis},
      {"B1 E0 41 0A 1B 24 42", ccJis},
      {"B1 E0 1B 24 42", ccEucOrSjis},  // the run stops at ESC, which is skipped
      {"B1 E0 9C", ccSjis},
      {"B1 E0 9D", ccEucOrSjis},  // the run's range ends at 9C
      {"B1 E0 9F", ccEucOrSjis},
      {"B1 E0 8E", ccEucOrSjis},
      {"B1 E0 FD", ccEuc},
      {"B1 E0 E0 41 3F 88", ccSjis},
      {"B1 E0 41 3F F0", ccEuc},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectExact(Hex(c.bytes)), c.code) << c.bytes;
  }
}

TEST(DetectCharCode, EscapeWithAnythingButDollarIsSevenBit) {
  for (int x = 0x08; x <= 0xFE; ++x) {
    if (x == 0x24) continue;
    std::string text = Hex("1B 00 24 42");
    text[1] = static_cast<char>(x);
    EXPECT_EQ(DetectCharCode(text), ccAscii) << x;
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
  // An FF consumed as the second byte of a pair is not seen by the main scan.
  EXPECT_EQ(DetectCharCode(std::string(512, 'a') + Hex("B1 FF")), ccAscii);
  EXPECT_EQ(DetectCharCode(std::string(510, 'a') + Hex("B1 FF")), ccBinary);  // FF is byte 512
}

// The scan skips plain 7-bit bytes a word at a time; a deciding byte must be
// found at every offset and alignment.
TEST(DetectCharCode, FindsDecidingBytesAtEveryOffset) {
  for (std::size_t k = 0; k < 100; ++k) {
    const std::string lead(k, 'a');
    EXPECT_EQ(DetectExact(lead + Hex("1B 24 42") + std::string(40, 'b')), ccJis) << k;
    EXPECT_EQ(DetectExact(lead + Hex("1B 24 40")), ccJisOld) << k;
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
