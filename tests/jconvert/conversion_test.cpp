#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "hex.h"
#include "jconvert/jconvert.h"

namespace yomiku::jconvert {
namespace {

using test::Hex;
using test::ToHex;

using Converter = std::string (*)(std::string_view);

struct ConverterInfo {
  const char* name;
  Converter convert;
};

const ConverterInfo kConverters[] = {
    {"JisToEuc", JisToEuc},   {"EucToJis", EucToJis},   {"JisToSjis", JisToSjis},
    {"EucToSjis", EucToSjis}, {"SjisToJis", SjisToJis}, {"SjisToEuc", SjisToEuc},
};

// A copy in a heap block of exactly its size, so that AddressSanitizer reports
// any read past the view.
std::string ConvertExact(Converter convert, const std::string& text) {
  const std::unique_ptr<char[]> block(new char[text.size()]);
  text.copy(block.get(), text.size());
  return convert(std::string_view(block.get(), text.size()));
}

struct ConversionCase {
  const char* input;
  const char* output;
};

void ExpectConversions(Converter convert, std::initializer_list<ConversionCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(ConvertExact(convert, Hex(c.input))), ToHex(Hex(c.output))) << c.input;
  }
}

// ESC $ B is 1B 24 42 and ESC ( J is 1B 28 4A in the tables below.

TEST(SjisToJis, WrapsTwoByteRunsInEscapeSequences) {
  ExpectConversions(SjisToJis,
                    {
                        {"", ""},
                        {"61 62 09 0D 0A", "61 62 09 0D 0A"},
                        {"1B 24 42 61", "1B 24 42 61"},  // 7-bit text passes as it is
                        {"88 9F", "1B 24 42 30 21"},     // nothing written at the end
                        {"61 88 9F 62", "61 1B 24 42 30 21 1B 28 4A 62"},
                        // 漢字 TAB かな CR LF
                        {"8A BF 8E 9A 09 82 A9 82 C8 0D 0A",
                         "1B 24 42 34 41 3B 7A 1B 28 4A 09 1B 24 42 24 2B 24 4A 1B 28 4A 0D 0A"},
                        {"88 9F 0A 0A 88 9F", "1B 24 42 30 21 1B 28 4A 0A 0A 1B 24 42 30 21"},
                    });
}

TEST(SjisToJis, PairsAnyFirstByteWithWhateverFollows) {
  ExpectConversions(SjisToJis, {
                                   {"88", "1B 24 42 2F E1"},     // paired with the 0 after the text
                                   {"88 0A", "1B 24 42 2F EB"},  // the LF is the second byte
                                   {"80 41", "1B 24 42 1F 22"},  // 0x80 is not checked
                                   {"A0 40", "1B 24 42 DF 21"},
                                   {"FF FF", "1B 24 42 9E 81"},
                                   {"81 40 88 FC EA A4", "1B 24 42 21 21 30 7E 74 26"},
                               });
}

TEST(SjisToJis, ConvertsHalfWidthKanaAndMergesSoundMarks) {
  ExpectConversions(SjisToJis, {
                                   {"B6 DE", "1B 24 42 25 2C"},        // ｶﾞ ガ
                                   {"CA DF", "1B 24 42 25 51"},        // ﾊﾟ パ
                                   {"B3 DE", "1B 24 42 25 74"},        // ｳﾞ ヴ
                                   {"B1 DE", "1B 24 42 25 22 21 2B"},  // ｱﾞ: the mark stands alone
                                   {"DE", "1B 24 42 21 2B"},
                                   {"B0", "1B 24 42 21 3C"},
                                   {"B0 DE", "1B 24 42 21 3C 21 2B"},  // a row-1 kana takes no mark
                                   {"B6 DF", "1B 24 42 25 2B 21 2C"},
                                   {"B6", "1B 24 42 25 2B"},
                                   {"B1 0A", "1B 24 42 25 22 1B 28 4A 0A"},
                                   {"B6 DE DE", "1B 24 42 25 2C 21 2B"},
                                   {"B6 88 9F", "1B 24 42 25 2B 30 21"},
                               });
}

// Told to keep them, SjisToJis writes half-width katakana as they are in a
// mode of their own (nkf -j -x's form, or SO/SI) and merges no sound marks.
TEST(SjisToJis, KeepsHalfWidthKanaInTheFormAsked) {
  const struct {
    JisKana kana;
    JisAscii ascii;
    const char* input;
    const char* output;
  } cases[] = {
      {JisKana::Escape, JisAscii::Ascii, "B1 B2 B3", "1B 28 49 31 32 33"},
      {JisKana::Escape, JisAscii::Ascii, "61 A1 DF 0A", "61 1B 28 49 21 5F 1B 28 42 0A"},
      {JisKana::Escape, JisAscii::Ascii, "B1 88 9F B1 0A",  // as nkf -j -x writes ｱ亜ｱ
       "1B 28 49 31 1B 24 42 30 21 1B 28 49 31 1B 28 42 0A"},
      {JisKana::Escape, JisAscii::Ascii, "B6 DE", "1B 28 49 36 5E"},
      {JisKana::Escape, JisAscii::Ascii, "A0 40", "1B 24 42 DF 21"},  // A0 is no kana
      {JisKana::Escape, JisAscii::Roman, "88 9F B1 61", "1B 24 42 30 21 1B 28 49 31 1B 28 4A 61"},
      {JisKana::ShiftOut, JisAscii::Ascii, "61 B1 B2 0A", "61 0E 31 32 0F 0A"},
      // SO from ASCII mode only; SI before leaving for two-byte mode.
      {JisKana::ShiftOut, JisAscii::Ascii, "88 9F B1 88 9F",
       "1B 24 42 30 21 1B 28 42 0E 31 0F 1B 24 42 30 21"},
      {JisKana::ShiftOut, JisAscii::Roman, "88 9F B1 61", "1B 24 42 30 21 1B 28 4A 0E 31 0F 61"},
      {JisKana::ShiftOut, JisAscii::Ascii, "B1", "0E 31"},  // nothing written at the end
      {JisKana::ShiftOut, JisAscii::Ascii, "B1 88", "0E 31 0F 1B 24 42 2F E1"},
      {JisKana::FullWidth, JisAscii::Ascii, "61 B6 DE 0A", "61 1B 24 42 25 2C 1B 28 42 0A"},
  };
  for (const auto& c : cases) {
    const std::string input = Hex(c.input);
    const std::unique_ptr<char[]> block(new char[input.size()]);
    input.copy(block.get(), input.size());
    EXPECT_EQ(ToHex(SjisToJis(std::string_view(block.get(), input.size()), c.ascii, c.kana)),
              ToHex(Hex(c.output)))
        << c.input;
  }
}

TEST(EucToJis, ConvertsPairsAndKana) {
  ExpectConversions(
      EucToJis,
      {
          {"", ""},
          {"B0 A1", "1B 24 42 30 21"},
          {"B0 A1 09 B0 A1 0D 0A", "1B 24 42 30 21 1B 28 4A 09 1B 24 42 30 21 1B 28 4A 0D 0A"},
          {"B0", "1B 24 42 30 00"},  // paired with the 0 after the text
          {"8F A1 A1", "1B 24 42 0F 21 21 00"},
          {"FF FF", "1B 24 42 7F 7F"},
          {"B0 41 42", "1B 24 42 30 41 1B 28 4A 42"},  // second byte taken whatever it is
          {"8E B6 8E DE", "1B 24 42 25 2C"},
          {"8E CA 8E DF", "1B 24 42 25 51"},
          {"8E B3 8E DE", "1B 24 42 25 74"},
          {"8E A0", "1B 24 42 25 00"},
          {"8E B1 8E DE", "1B 24 42 25 22 21 2B"},
          {"8E B6 DE", "1B 24 42 25 2B 5E 00"},     // a mark without its 0x8E is a pair
          {"8E 36 8E DE", "1B 24 42 25 2C"},        // looked up by the low seven bits
          {"8E B6 8E 5E", "1B 24 42 25 2B 21 2B"},  // the mark itself must be DE
          {"8E B6 8E", "1B 24 42 25 2B 22 2E"},
      });
}

// EUC-JP's 0x8F characters after ESC $ ( and the plane's letter, by the row
// (P in JIS X 0213 plane 2's rows, D in JIS X 0212's) or all in one plane.
TEST(EucToJis, WritesTheSupplementaryPlanesAndKeepsKana) {
  const struct {
    JisPlane planes;
    const char* input;
    const char* output;
  } cases[] = {
      {JisPlane::ByRow, "61 8F B0 A1 0A", "61 1B 24 28 44 30 21 1B 28 42 0A"},
      {JisPlane::ByRow, "8F A3 C6 8F B0 A1 8F FE FE",
       "1B 24 28 50 23 46 1B 24 28 44 30 21 1B 24 28 50 7E 7E"},
      {JisPlane::X0212, "8F A3 C6 8F B0 A1", "1B 24 28 44 23 46 30 21"},
      {JisPlane::X0213, "8F B0 A1 B0 A1 8F A1 A1",
       "1B 24 28 50 30 21 1B 24 42 30 21 1B 24 28 50 21 21"},
      {JisPlane::ByRow, "8F B0 A1 8E B1 61", "1B 24 28 44 30 21 1B 28 49 31 1B 28 42 61"},
      {JisPlane::ByRow, "B0 A1 8E B6 8E DE", "1B 24 42 30 21 1B 28 49 36 5E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToHex(EucToJis(Hex(c.input), JisAscii::Ascii, JisKana::Escape, c.planes)),
              ToHex(Hex(c.output)))
        << c.input;
  }
  EXPECT_EQ(ToHex(EucToJis(Hex("B0 A1 8E B1 8F B0 A1"), JisAscii::Ascii, JisKana::ShiftOut,
                           JisPlane::ByRow)),
            "1B 24 42 30 21 1B 28 42 0E 31 0F 1B 24 28 44 30 21");
}

// A 0x8E whose next byte has no half-width kana gives the geta mark 22 2E and
// consumes both bytes, staying in two-byte mode.
TEST(EucToJis, WritesGetaForKanaOutsideTheTable) {
  ExpectConversions(EucToJis, {
                                  {"8E", "1B 24 42 22 2E"},
                                  {"8E 8E", "1B 24 42 22 2E"},
                                  {"8E 0A", "1B 24 42 22 2E"},
                                  {"8E E0 41", "1B 24 42 22 2E 1B 28 4A 41"},
                                  {"8E 1F B0 A1", "1B 24 42 22 2E 30 21"},
                                  {"8E 60 8E B1", "1B 24 42 22 2E 25 22"},
                              });
}

TEST(JisToSjis, ReadsThreeByteEscapeSequences) {
  ExpectConversions(
      JisToSjis, {
                     {"", ""},
                     {"1B 24 42 30 21 1B 28 42 61", "88 9F 61"},
                     {"1B 24 42 30 21 1B 28 42", "88 9F"},
                     {"1B 24 40 30 21", "88 9F"},
                     {"1B 24 42 30 21 1B 28 4A 61", "88 9F 61"},  // ESC ( J, as the writers put it
                     {"1B 24 42 30 21 1B 28 49 61", "88 9F 61"},
                     {"1B 24 42 30 21 1B 4B 4B 30 21", "88 9F 88 9F"},  // ESC K keeps the mode
                     {"61 1B", "61"},
                     {"1B 24", ""},
                     {"1B 24 42", ""},
                     // ESC $ ( takes a fourth byte; the planes that Shift_JIS has no
                     // room for are read as two-byte mode.
                     {"1B 24 28 51 30 21 1B 28 42 61", "88 9F 61"},
                     {"1B 24 28 44 30 21 1B 24 42 30 21", "88 9F 88 9F"},
                     {"1B 24 28", ""},
                     // Sequences that follow each other are each read as one.
                     {"1B 24 42 1B 28 42 61 62", "61 62"},
                     {"1B 28 49 1B 24 42 30 21", "88 9F"},
                     {"1B 28 42 1B 28 4A 1B 24 42 30 21 1B 28 42 1B 24 42 30 21", "88 9F 88 9F"},
                 });
}

// Half-width katakana (JIS X 0201) after ESC ( I, as nkf -j -x and iconv's
// ISO-2022-JP-3 write them, and between SO and SI: each byte 0x21-0x5F is the
// Shift_JIS byte 0xA1-0xDF; every other byte stays as it is.
TEST(JisToSjis, ReadsHalfWidthKanaInEitherForm) {
  ExpectConversions(JisToSjis,
                    {
                        {"1B 28 49 31 32 33 1B 28 42", "B1 B2 B3"},
                        {"1B 28 49 21 5F 20 09 0A 60 7E 7F B1", "A1 DF 20 09 0A 60 7E 7F B1"},
                        // ｱ亜ｱ LF as nkf writes it
                        {"1B 28 49 31 1B 24 42 30 21 1B 28 49 31 1B 28 42 0A", "B1 88 9F B1 0A"},
                        {"1B 28 49 31 1B 28 4A 61", "B1 61"},
                        {"61 0E 31 32 0F 61", "61 B1 B2 61"},
                        {"61 0E 21 5F 20 09 0A 60 0F 61", "61 A1 DF 20 09 0A 60 61"},
                        // SI returns to the mode SO left, two-byte mode included.
                        {"1B 24 42 30 21 0E 31 0F 30 21", "88 9F B1 88 9F"},
                        {"1B 28 49 31 0E 32 0F 33", "B1 B2 B3"},
                        // An escape sequence ends the shift, as nkf reads it.
                        {"0E 31 1B 24 42 30 21 1B 28 42 33 0F 61", "B1 88 9F 33 61"},
                        // SI without SO, SO twice, SO at the end: nothing of their own.
                        {"61 0F 62", "61 62"},
                        {"0E 0E 31 0F 0F 31", "B1 31"},
                        {"61 0E", "61"},
                        // SO after a first byte leaves that byte without its second.
                        {"1B 24 42 30 0E 31 0F", "3F B1"},
                    });
}

// Bytes 0x21 and above pair; a byte below 0x21 in a first byte's place is
// itself and keeps the mode, as iconv and nkf read a line break there; a first
// byte whose second is such a byte, ESC, SO, SI or the end is "?".
TEST(JisToSjis, PairsTheBytesOfTwoByteModeFromSpaceOn) {
  ExpectConversions(JisToSjis, {
                                   {"1B 24 42 30", "3F"},
                                   {"1B 24 42 30 21 30", "88 9F 3F"},
                                   {"1B 24 42 30 21 0D 0A", "88 9F 0D 0A"},
                                   // 漢 LF 字 within one two-byte run
                                   {"1B 24 42 34 41 0A 3B 7A 1B 28 42 0A", "8A BF 0A 8E 9A 0A"},
                                   {"1B 24 42 09 30 21 20 30 21", "09 88 9F 20 88 9F"},
                                   {"1B 24 42 30 0A 21 30 21", "3F 0A 81 4F 3F"},
                                   {"1B 24 42 30 1B 28 42 61", "3F 61"},
                                   {"1B 24 42 30 0F 30 21", "3F 88 9F"},
                                   {"1B 24 28 44 30 0A 30 21", "3F 0A 88 9F"},
                                   {"1B 24 42 00 30 21", "00 88 9F"},
                                   {"1B 24 42 5E 21", "9F 9F"},
                                   {"1B 24 42 5F 21", "E0 40"},
                                   {"1B 24 42 21 5F", "81 7E"},
                                   {"1B 24 42 21 60", "81 80"},
                                   {"1B 24 42 FF 21", "B0 40"},  // (FF + 1) wraps to 0
                                   {"1B 24 42 7E 7E", "EF FC"},
                               });
}

TEST(JisToEuc, SetsBitSevenInTwoByteMode) {
  ExpectConversions(JisToEuc,
                    {
                        {"", ""},
                        {"1B 24 42 30 21 20 1B 28 42 61", "B0 A1 20 61"},
                        {"1B 24 42 30 21 0D 0A", "B0 A1 0D 0A"},
                        {"1B 24 42 20 21 7E 7F 80 FF 00", "20 A1 FE 7F 80 FF 00"},
                        {"1B 28 42 1B 24 42 30 21", "B0 A1"},
                        {"1B 24 42 1B 28 42 30", "30"},
                        {"1B 28 49 31 5F 60 1B 28 42 31", "8E B1 8E DF 60 31"},
                        // JIS X 0212 (nkf -j's form of EUC-JP 0x8F) and
                        // JIS X 0213 plane 2 after 0x8F, plane 1 as ESC $ B.
                        {"1B 24 28 44 30 21 7E 7E 1B 28 42 61", "8F B0 A1 8F FE FE 61"},
                        {"1B 24 28 50 21 21 0A 30 1B 24 42 30 21", "8F A1 A1 0A 30 B0 A1"},
                        {"1B 24 28 51 30 21 1B 24 28 4F 30 21", "B0 A1 B0 A1"},
                        {"31 0E 31 0F 31 1B 24 42 0E 31", "31 8E B1 31 8E B1"},
                        {"1B 24 40 30 21", "B0 A1"},
                        {"1B 24 42 30 21 1B 28 4A 61", "B0 A1 61"},
                        {"1B 24 42 30 21 1B 4B 4B 30 21", "B0 A1 B0 A1"},
                        {"61 1B 24", "61"},
                    });
}

// The two-byte run is converted a word at a time; every byte value at every
// offset must come out as the byte rule says.
TEST(JisToEuc, TwoByteRunOfEveryByteValue) {
  std::string text = Hex("1B 24 42");
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) {
      if (b == 0x1B || b == 0x0E || b == 0x0F) continue;  // ESC, SO and SI switch the mode
      text.push_back(static_cast<char>(b));
      expected.push_back(static_cast<char>(b >= 0x21 && b <= 0x7E ? b | 0x80 : b));
    }
    text.push_back('\x21');  // shifts the alignment of the next round
    expected.push_back('\xA1');
  }
  EXPECT_EQ(ToHex(ConvertExact(JisToEuc, text)), ToHex(expected));
}

TEST(EucToSjis, WritesQuestionMarkForBrokenCharacters) {
  ExpectConversions(EucToSjis,
                    {
                        {"", ""},
                        {"B0 A1", "88 9F"},
                        {"A1 A1 A1 FE FE FE", "81 40 81 9E EF FC"},
                        {"8E B6", "B6"},
                        {"8E A1 8E DF", "A1 DF"},
                        {"8E 41", "3F"},
                        {"8E 41 42", "3F 42"},  // the byte after 0x8E is consumed
                        {"8E A0", "3F"},
                        {"8E E0", "3F"},
                        {"B0 41", "3F 41"},
                        {"B0 8E B6", "3F B6"},  // the second byte is examined again as a first byte
                        {"A0", "3F"},
                        {"80 8F 9F", "3F 3F 3F"},
                        {"8F B0 A1", "3F 88 9F"},
                        {"FF", "3F"},
                        {"B0", "3F"},
                        {"8E", "3F"},
                        {"61 0D 0A", "61 0D 0A"},
                    });
}

TEST(SjisToEuc, WritesQuestionMarkForBrokenCharacters) {
  ExpectConversions(SjisToEuc, {
                                   {"", ""},
                                   {"88 9F", "B0 A1"},
                                   {"81 40", "A1 A1"},
                                   {"B6", "8E B6"},
                                   {"A1 DF", "8E A1 8E DF"},
                                   {"80", "3F"},
                                   // Rows 85 to 94, written by EucToSjis, come back.
                                   {"EB 40", "F5 A1"},
                                   {"ED 40", "F9 A1"},
                                   {"EF FC", "FE FE"},
                                   {"F0 40", "3F 40"},
                                   {"FF", "3F"},
                                   {"EA A4", "F4 A6"},
                                   {"88 3F", "3F 3F"},
                                   {"A0 40", "DF A1"},
                                   {"88 7F", "AF E0"},
                                   {"88 FC", "B0 FE"},
                                   {"88 FD", "3F 3F"},
                                   {"88", "3F"},
                                   {"61 0D 0A", "61 0D 0A"},
                               });
}

// The converters skip 7-bit text a word at a time; a first byte must be found
// at every offset, and a last byte must pair with the implied 0.
TEST(Converters, CharacterAtEveryOffset) {
  for (std::size_t k = 0; k < 40; ++k) {
    const std::string a(k, 'a');
    EXPECT_EQ(ConvertExact(EucToSjis, a + Hex("B0 A1") + a), a + Hex("88 9F") + a) << k;
    EXPECT_EQ(ConvertExact(EucToSjis, a + Hex("B0")), a + Hex("3F")) << k;
    EXPECT_EQ(ConvertExact(SjisToEuc, a + Hex("88 9F") + a), a + Hex("B0 A1") + a) << k;
    EXPECT_EQ(ConvertExact(SjisToEuc, a + Hex("88")), a + Hex("3F")) << k;
    EXPECT_EQ(ConvertExact(SjisToJis, a + Hex("88")), a + Hex("1B 24 42 2F E1")) << k;
    EXPECT_EQ(ConvertExact(EucToJis, a + Hex("B0 A1") + a + "b"),
              a + Hex("1B 24 42 30 21 1B 28 4A") + a + "b")
        << k;
    EXPECT_EQ(ConvertExact(JisToSjis, a + Hex("1B 24 42 30 21 1B 28 42") + a), a + Hex("88 9F") + a)
        << k;
    EXPECT_EQ(ConvertExact(JisToEuc, a + Hex("1B 24 42") + a), a + std::string(k, '\xE1')) << k;
  }
}

// Bytes that follow a view in memory are not the implied 0 after the text.
TEST(Converters, ViewIntoALargerBufferGivesTheResultOfItsOwnBytes) {
  const char* bodies[] = {"88", "B6",    "8E",          "8E B6 8E",    "B0",
                          "1B", "1B 24", "1B 24 42 30", "61 1B 24 42", "B1 E0"};
  const std::string after = Hex("DE 8E DE A1 42 9F");
  for (const char* body : bodies) {
    const std::string own = Hex(body);
    const std::string buffer = Hex("61") + own + after;
    const std::string_view view = std::string_view(buffer).substr(1, own.size());
    for (const auto& c : kConverters) {
      EXPECT_EQ(ToHex(c.convert(view)), ToHex(c.convert(own))) << c.name << " " << body;
    }
    for (std::int32_t target = ccAscii; target <= ccEucOrSjis; ++target) {
      EXPECT_EQ(ConvertCharCode(view, target), ConvertCharCode(own, target)) << body;
    }
  }
}

TEST(ConvertCharCode, DispatchesOnDetectedCodeAndTarget) {
  const std::string sjis = Hex("8A BF 8E 9A 09 82 A9 B6 DE 0D 0A");  // 漢字 TAB かｶﾞ
  const std::string euc = Hex("B4 C1 BB FA 09 A4 AB 8E B6 8E DE 0D 0A");
  const std::string jis = Hex("1B 24 42 34 41 3B 7A 1B 28 42 09 1B 24 42 24 2B 0D 0A");
  const std::string jisOld = Hex("1B 24 40 34 41 3B 7A 1B 28 42 09");

  EXPECT_EQ(ConvertCharCode(sjis, ccEuc), SjisToEuc(sjis));
  EXPECT_EQ(ConvertCharCode(sjis, ccJis), SjisToJis(sjis));
  EXPECT_EQ(ConvertCharCode(sjis, ccSjis), sjis);
  EXPECT_EQ(ConvertCharCode(euc, ccSjis), EucToSjis(euc));
  EXPECT_EQ(ConvertCharCode(euc, ccJis), EucToJis(euc));
  EXPECT_EQ(ConvertCharCode(euc, ccEuc), euc);
  EXPECT_EQ(ConvertCharCode(jis, ccSjis), JisToSjis(jis));
  EXPECT_EQ(ConvertCharCode(jis, ccEuc), JisToEuc(jis));
  EXPECT_EQ(ConvertCharCode(jis, ccJis), jis);
  // ESC $ @ stays for ccJis and converts like ESC $ B otherwise.
  EXPECT_EQ(ConvertCharCode(jisOld, ccJis), jisOld);
  EXPECT_EQ(ToHex(ConvertCharCode(jisOld, ccSjis)), "8A BF 8E 9A 09");
  EXPECT_EQ(ToHex(ConvertCharCode(jisOld, ccEuc)), "B4 C1 BB FA 09");
  // A code equal to the target is returned as it is, broken bytes included.
  const std::string brokenEuc = Hex("B0 A1 FE 41");
  EXPECT_EQ(ConvertCharCode(brokenEuc, ccEuc), brokenEuc);
}

TEST(FileCodeCanHold, OnlyWhatComesBackUnchanged) {
  const struct {
    const char* sjis;
    std::int32_t code;
    bool holds;
  } cases[] = {
      {"8A BF 8E 9A 09 61", ccEuc, true},  // 漢字 TAB a
      {"FA 40", ccEuc, false},             // an IBM extension character
      {"F0 40", ccEuc, false},             // user-defined
      {"FA 40", ccSjis, true},
      {"FA 40", ccAscii, true},  // written unconverted
      {"B1", ccEuc, true},       // half-width kana have their own EUC form
      {"B1", ccJis, false},      // ConvertCharCode's JIS turns them full-width
      {"8A BF", ccJisOld, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileCodeCanHold(Hex(c.sjis), c.code), c.holds) << c.sjis << " in " << c.code;
  }
}

TEST(ConvertCharCodeOwned, GivesWhatConvertCharCodeGivesAndKeepsUnchangedStorage) {
  const std::string texts[] = {
      "",
      Hex("8A BF 8E 9A 09 82 A9 B6 DE 0D 0A"),
      Hex("B4 C1 BB FA 09 A4 AB 8E B6 8E DE 0D 0A"),
      Hex("1B 24 42 34 41 3B 7A 1B 28 42 09 1B 24 42 24 2B 0D 0A"),
      Hex("00 88 9F"),
  };
  for (const std::string& text : texts) {
    for (const std::int32_t target : {ccAscii, ccJis, ccEuc, ccSjis, ccEucOrSjis, -1}) {
      EXPECT_EQ(ConvertCharCodeOwned(std::string(text), target), ConvertCharCode(text, target))
          << ToHex(text) << " to " << target;
    }
  }
  // A long Shift_JIS text saved as Shift_JIS is not copied.
  std::string big(1 << 16, '\x82');
  for (std::size_t i = 1; i < big.size(); i += 2) big[i] = '\xA0';
  const char* storage = big.data();
  const std::string same = ConvertCharCodeOwned(std::move(big), ccSjis);
  EXPECT_EQ(same.data(), storage);
}

TEST(ConvertCharCode, LeavesTextUnchangedWhenNothingToDo) {
  const std::string texts[] = {
      "",
      Hex("61 62 0D 0A"),              // 7-bit
      Hex("00 88 9F"),                 // binary
      Hex("B1 B1"),                    // EUC or Shift_JIS
      Hex("88 9F B0 A1"),              // Shift_JIS
      Hex("B0 A1 F0 A1"),              // EUC
      Hex("1B 24 42 30 21 1B 28 42"),  // JIS
  };
  const std::int32_t targets[] = {ccAscii,
                                  ccBinary,
                                  ccJisOld,
                                  ccEucOrSjis,
                                  -1,
                                  7,
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()};
  for (const auto& text : texts) {
    for (const std::int32_t target : targets) {
      EXPECT_EQ(ConvertCharCode(text, target), text) << ToHex(text) << " to " << target;
    }
  }
  for (const std::int32_t target : {ccJis, ccEuc, ccSjis}) {
    for (const char* unchanged : {"", "61 62 0D 0A", "00 88 9F", "B1 B1", "8E B1"}) {
      EXPECT_EQ(ConvertCharCode(Hex(unchanged), target), Hex(unchanged)) << unchanged;
    }
  }
}

TEST(PairArithmetic, WorksModulo256) {
  using Pair = std::array<std::uint8_t, 2>;
  EXPECT_EQ(JisPairToSjis(0x30, 0x21), (Pair{0x88, 0x9F}));
  EXPECT_EQ(JisPairToSjis(0x7E, 0x7E), (Pair{0xEF, 0xFC}));
  EXPECT_EQ(JisPairToSjis(0xFF, 0xFF), (Pair{0xB0, 0x1F}));
  EXPECT_EQ(JisPairToSjis(0x00, 0x90), (Pair{0x70, 0x0E}));
  EXPECT_EQ(SjisPairToJis(0x88, 0x9F), (Pair{0x30, 0x21}));
  EXPECT_EQ(SjisPairToJis(0x88, 0x00), (Pair{0x2F, 0xE1}));
  EXPECT_EQ(SjisPairToJis(0x00, 0x00), (Pair{0x1F, 0xE1}));
  EXPECT_EQ(SjisPairToJis(0xFF, 0xFF), (Pair{0x9E, 0x81}));
  EXPECT_EQ(SjisPairToEuc(0xEA, 0xA4), (Pair{0xF4, 0xA6}));
  EXPECT_EQ(SjisPairToEuc(0xA0, 0x40), (Pair{0xDF, 0xA1}));
}

TEST(Converters, EmptyAndSevenBitTextPassUnchanged) {
  std::string seven;
  for (int b = 0; b < 0x80; ++b) {
    // ESC, SO and SI switch the mode of JIS.
    if (b != 0x1B && b != 0x0E && b != 0x0F) seven.push_back(static_cast<char>(b));
  }
  for (const auto& c : kConverters) {
    EXPECT_EQ(c.convert(""), "") << c.name;
    EXPECT_EQ(ToHex(ConvertExact(c.convert, seven)), ToHex(seven)) << c.name;
  }
}

}  // namespace
}  // namespace yomiku::jconvert
