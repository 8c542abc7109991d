// Our converters against glibc's iconv for every character of JIS X 0208, and
// round trips over every pair of rows 1 to 94.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hex.h"
#include "iconv_support.h"
#include "jconvert/jconvert.h"

namespace yomiku::jconvert {
namespace {

using test::Hex;
using test::Iconv;
using test::ToHex;

struct Cell {
  std::uint8_t j1, j2;
};

// Every row and cell of JIS X 0208, defined or not.
std::vector<Cell> AllCells() {
  std::vector<Cell> cells;
  for (int j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      cells.push_back({static_cast<std::uint8_t>(j1), static_cast<std::uint8_t>(j2)});
    }
  }
  return cells;
}

std::string Bytes(std::uint8_t a, std::uint8_t b) {
  return {static_cast<char>(a), static_cast<char>(b)};
}
std::string Euc(Cell c) {
  return Bytes(c.j1 | 0x80, c.j2 | 0x80);
}
std::string Sjis(Cell c) {
  const auto s = JisPairToSjis(c.j1, c.j2);
  return Bytes(s[0], s[1]);
}

const std::string kToTwoByte = Hex("1B 24 42");
const std::string kToAscii = Hex("1B 28 42");

// JIS X 0208 has 6879 characters; glibc defines all of them in each of the
// three codes, so an oracle that compares far fewer has lost its reference.
constexpr int kEnoughCharacters = 6879;

TEST(IconvOracle, EucToSjis) {
  int compared = 0;
  for (const Cell c : AllCells()) {
    const auto expected = Iconv("EUC-JP", "SHIFT_JIS", Euc(c));
    if (!expected) continue;
    ++compared;
    EXPECT_EQ(ToHex(EucToSjis(Euc(c))), ToHex(*expected)) << ToHex(Euc(c));
  }
  EXPECT_GE(compared, kEnoughCharacters);
}

TEST(IconvOracle, SjisToEuc) {
  int compared = 0;
  for (const Cell c : AllCells()) {
    const auto expected = Iconv("SHIFT_JIS", "EUC-JP", Sjis(c));
    if (!expected) continue;
    ++compared;
    EXPECT_EQ(ToHex(SjisToEuc(Sjis(c))), ToHex(*expected)) << ToHex(Sjis(c));
  }
  EXPECT_GE(compared, kEnoughCharacters);
}

TEST(IconvOracle, JisToSjis) {
  int compared = 0;
  for (const Cell c : AllCells()) {
    const std::string jis = kToTwoByte + Bytes(c.j1, c.j2) + kToAscii;
    const auto expected = Iconv("ISO-2022-JP", "SHIFT_JIS", jis);
    if (!expected) continue;
    ++compared;
    EXPECT_EQ(ToHex(JisToSjis(jis)), ToHex(*expected)) << ToHex(jis);
  }
  EXPECT_GE(compared, kEnoughCharacters);
}

// Compared on the two bytes inside the escape sequences: iconv returns to ASCII
// with ESC ( B at the end, where our converter writes nothing after the text.
TEST(IconvOracle, SjisToJis) {
  int compared = 0;
  for (const Cell c : AllCells()) {
    const auto expected = Iconv("SHIFT_JIS", "ISO-2022-JP", Sjis(c));
    if (!expected) continue;
    ++compared;
    ASSERT_EQ(expected->size(), 8u) << ToHex(*expected);
    EXPECT_EQ(expected->substr(0, 3), kToTwoByte);
    EXPECT_EQ(expected->substr(5), kToAscii);
    EXPECT_EQ(ToHex(SjisToJis(Sjis(c))), ToHex(kToTwoByte + expected->substr(3, 2)))
        << ToHex(Sjis(c));
  }
  EXPECT_GE(compared, kEnoughCharacters);
}

TEST(RoundTrip, JisToSjisToJisOverEveryCell) {
  for (const Cell c : AllCells()) {
    const std::string jis = kToTwoByte + Bytes(c.j1, c.j2);
    EXPECT_EQ(ToHex(SjisToJis(JisToSjis(jis))), ToHex(jis));
  }
}

// Rows 85 to 94 hold no character of JIS X 0208, but EUC-JP files written on
// Windows keep the NEC-selected IBM extensions in rows 89 to 92; they too come
// back from Shift_JIS as they went.
TEST(RoundTrip, EucToSjisToEucOverEveryCell) {
  for (const Cell c : AllCells()) {
    EXPECT_EQ(ToHex(SjisToEuc(EucToSjis(Euc(c)))), ToHex(Euc(c)));
  }
}

// A whole run of every cell at once, so that the bulk loops meet each pair at
// every alignment and after every other pair.
TEST(RoundTrip, AllCellsInOneText) {
  std::string euc, sjis;
  for (const Cell c : AllCells()) {
    euc += Euc(c);
    sjis += Sjis(c);
    if (c.j2 == 0x7E) {
      euc += "\t";  // one byte between rows shifts the alignment
      sjis += "\t";
    }
  }
  EXPECT_EQ(EucToSjis(euc), sjis);
  EXPECT_EQ(SjisToEuc(sjis), euc);
  EXPECT_EQ(JisToSjis(SjisToJis(sjis)), sjis);
  EXPECT_EQ(JisToEuc(EucToJis(euc)), euc);
  EXPECT_EQ(JisToSjis(EucToJis(euc)), sjis);
  EXPECT_EQ(JisToEuc(SjisToJis(sjis)), euc);
}

}  // namespace
}  // namespace yomiku::jconvert
