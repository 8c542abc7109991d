// The Shift_JIS text of UTF-8 and EUC-JP files through the dictionary's table
// of characters beyond Shift_JIS, and back, byte for byte.
#include "dictionary/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/char_table.h"
#include "jconvert/jconvert.h"
#include "jconvert/unicode.h"
#include "jconvert/utf8_validation.h"
#include "tests/jconvert/hex.h"

namespace {

using namespace yomiku::dictionary;
using yomiku::jconvert::test::Hex;
using yomiku::jconvert::test::ToHex;

std::string Utf8Back(std::string_view sjis, const CharTable& table) {
  const EncodedText back = SjisToUtf8Text(sjis, table);
  EXPECT_EQ(back.unheldAt, kNoPosition) << ToHex(sjis);
  return back.bytes;
}

// Each file's text, the Shift_JIS it loads as (table codes given out from F0 40
// in the order met) and the file's own bytes back from it.
TEST(Utf8ToSjisText, LoadsEveryCharacterAndGivesItBack) {
  const struct {
    const char* name;
    std::string_view utf8, sjis;
  } cases[] = {
      {"ASCII and kana", "61 E3 81 82 EF BD B1 0A", "61 82 A0 B1 0A"},
      // nkf's wave dash is the code's own character; the Windows form met
      // later is a second character and gets a code.
      {"wave dash, nkf form first", "E3 80 9C EF BD 9E", "81 60 F0 40"},
      // The Windows form met first is what 81 60 stands for in this file.
      {"wave dash, Windows form first", "EF BD 9E E3 80 9C EF BD 9E", "81 60 F0 40 81 60"},
      {"the seven nkf forms", "E2 80 94 E2 80 96 E2 88 92 C2 A2 C2 A3 C2 AC E3 80 9C",
       "81 5C 81 61 81 7C 81 91 81 92 81 CA 81 60"},
      {"NEC and IBM extensions as CP932 maps them", "E2 91 A0 E7 BA 8A E2 85 B0",
       "87 40 FA 5C FA 40"},
      // Man, ZWJ, woman: the joiner is a character of its own.
      {"emoji ZWJ sequence", "F0 9F 91 A8 E2 80 8D F0 9F 91 A9", "F0 40 F0 41 F0 42"},
      {"emoji and its variation selector", "E2 9D A4 EF B8 8F", "F0 40 F0 41"},
      {"kanji outside JIS X 0208", "F0 A0 AE B7 E9 87 8E E5 AE B6", "F0 40 96 EC 89 C6"},
      {"one character, one code", "C3 A9 61 C3 A9", "F0 40 61 F0 40"},
      // U+E000 is the file's own F0 40, which is therefore not given out.
      {"user-defined character used by the file", "F0 9F 98 80 EE 80 80", "F0 41 F0 40"},
      {"broken bytes keep their own codes", "E3 81 FF 61 C0 AF",
       "F0 40 F0 41 F0 42 61 F0 43 F0 44"},
      {"sequence cut off at the end", "61 E3 81", "61 F0 40 F0 41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharTable table;
    const std::string utf8 = Hex(c.utf8);
    const std::string sjis = Utf8ToSjisText(utf8, table);
    EXPECT_EQ(ToHex(sjis), c.sjis);
    EXPECT_EQ(ToHex(Utf8Back(sjis, table)), ToHex(utf8));
  }
}

TEST(Utf8ToSjisText, TextWithinShiftJisLeavesTheTableEmpty) {
  CharTable table;
  EXPECT_EQ(Utf8ToSjisText(Hex("E6 BC A2 E5 AD 97 09 61 0D 0A"), table),
            Hex("8A BF 8E 9A 09 61 0D 0A"));
  EXPECT_TRUE(table.empty());
}

// Text converted from another code takes nkf's forms.
TEST(SjisToUtf8Text, WritesNkfFormsAndMarksWhatUtf8CannotHold) {
  const CharTable none;
  EXPECT_EQ(ToHex(SjisToUtf8Text(Hex("81 60 81 5C 81 7C"), none).bytes),
            "E3 80 9C E2 80 94 E2 88 92");
  const struct {
    std::string_view sjis;
    std::size_t unheldAt;
  } cases[] = {
      {"61 80 62", 1},  // a byte that begins nothing
      {"61 A0", 1},     //
      {"61 FD 40", 1},  //
      {"61 81", 1},     // a first byte at the end
      {"61 81 0A", 1},  // a first byte without its second
      {"61 85 40", 1},  // a code with no character
  };
  for (const auto& c : cases) {
    const EncodedText out = SjisToUtf8Text(Hex(c.sjis), none);
    EXPECT_EQ(out.unheldAt, c.unheldAt) << c.sjis;
  }
  // User-defined codes are the Windows code page's private-use characters.
  CharTable table;
  EXPECT_EQ(ToHex(SjisToUtf8Text(Hex("F0 40"), none, Utf8For::Screen).bytes), "EE 80 80");
  // A broken byte the table keeps goes back into a file, not onto the screen.
  EXPECT_EQ(Utf8ToSjisText(Hex("FF"), table), Hex("F0 40"));
  EXPECT_EQ(ToHex(SjisToUtf8Text(Hex("F0 40"), table).bytes), "FF");
  EXPECT_EQ(ToHex(SjisToUtf8Text(Hex("F0 40"), table, Utf8For::Screen).bytes), "EF BF BD");
}

// Texts for the fast conversions, which work on 64-byte windows and 16 KiB
// parts: every fragment after every count of ASCII bytes up to a window and
// more, so that each kind of character lands on each place of a window, its
// edge and the last bytes of the text; then fragments drawn at random, long
// enough for several parts.
std::vector<std::string> Utf8Texts() {
  const std::string_view fragments[] = {
      "E3 81 82 E6 BC A2 09",           // kana, kanji, a tab
      "EF BD B1 EF BE 9F EF BD 81",     // half-width katakana, full-width a
      "C3 A9 CE B1 C3 97",              // two-byte sequences
      "F0 9F 98 80 F0 A0 AE B7",        // four-byte sequences
      "EE 80 80 EF BD 9E E3 80 9C",     // a user-defined character, both wave dashes
      "E0 A4 85 ED 95 9C",              // the first bytes E0 and ED
      "E3 81",                          // cut short
      "80 BF",                          // continuation bytes alone
      "C0 AF ED A0 80 F4 90 80 80 FF",  // overlong, surrogate, too large, FF
  };
  std::vector<std::string> texts;
  for (std::string_view fragment : fragments) {
    for (std::size_t ascii = 0; ascii <= 70; ++ascii) {
      std::string kana;
      for (std::size_t k = 0; k < 20; ++k) kana += Hex("E3 81 8B 0A");
      texts.push_back(std::string(ascii, 'a') + Hex(fragment) + kana + Hex(fragment));
    }
  }
  // In place, a text that has not shrunk by the end of a part (two-byte
  // sequences stay two bytes, ASCII one).
  texts.push_back(std::string(63, 'a') + Hex("C3 A9") + std::string(20000, 'a') + Hex("E3 81 82"));
  std::mt19937 random(7);
  for (int t = 0; t < 40; ++t) {
    std::string text;
    const std::size_t count = random() % 12000;
    for (std::size_t k = 0; k < count; ++k) {
      // Mostly well-formed: a broken fragment now and then.
      const std::size_t pick = random() % 60;
      text += pick < 40 ? Hex("E3 82 AB 61 0A") : Hex(fragments[pick % std::size(fragments)]);
      if (t % 2 == 0 && pick >= 40 && pick % std::size(fragments) >= 6) text += Hex("E3 81 82");
    }
    texts.push_back(text);
  }
  return texts;
}

// The text in three pieces cut between characters, each converted on its own
// in its own bytes, moved together and given the table's codes.
std::string InPieces(const std::string& utf8, CharTable& table) {
  std::string bytes = utf8;
  std::vector<std::size_t> cuts = {0};
  for (const std::size_t third : {utf8.size() / 3, utf8.size() * 2 / 3}) {
    std::size_t cut = std::max(third, cuts.back());
    while (cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) ++cut;
    cuts.push_back(cut);
  }
  cuts.push_back(utf8.size());
  std::vector<DeferredCharacter> deferred;
  std::size_t at = 0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    std::vector<DeferredCharacter> own;
    const std::size_t length =
        Utf8PieceToSjisInPlace(bytes.data() + cuts[k], cuts[k + 1] - cuts[k], cuts[k], own);
    if (length == kNoPosition) return "not well-formed";
    std::memmove(bytes.data() + at, bytes.data() + cuts[k], length);
    for (DeferredCharacter d : own) {
      d.out += at;
      deferred.push_back(d);
    }
    at += length;
  }
  bytes.resize(at);
  GiveDeferredCodes(bytes, deferred, table);
  return bytes;
}

// The fast conversions give what their models give, byte for byte and code
// for code, the table included; so does the conversion in place (which moves
// to a string of its own at the first broken byte).
TEST(Utf8ToSjisText, FastConversionAndConversionInPlaceMatchTheModel) {
  for (const std::string& utf8 : Utf8Texts()) {
    SCOPED_TRACE(ToHex(utf8.substr(0, 120)));
    CharTable modelTable, fastTable, inPlaceTable, afterBomTable;
    const std::string model = Utf8ToSjisTextModel(utf8, modelTable);
    ASSERT_EQ(Utf8ToSjisText(utf8, fastTable), model);
    ASSERT_EQ(Utf8ToSjisTextInPlace(std::string(utf8), 0, inPlaceTable), model);
    ASSERT_EQ(Utf8ToSjisTextInPlace("\xEF\xBB\xBF" + utf8, 3, afterBomTable), model);
    for (const CharTable* table : {&fastTable, &inPlaceTable, &afterBomTable}) {
      ASSERT_EQ(table->size(), modelTable.size());
      ASSERT_EQ(SjisToUtf8Text(model, *table).bytes, SjisToUtf8Text(model, modelTable).bytes);
    }
    if (yomiku::jconvert::IsValidUtf8(utf8)) {
      CharTable piecesTable;
      ASSERT_EQ(ToHex(InPieces(utf8, piecesTable)), ToHex(model));
      ASSERT_EQ(piecesTable.size(), modelTable.size());
      ASSERT_EQ(SjisToUtf8Text(model, piecesTable).bytes, SjisToUtf8Text(model, modelTable).bytes);
    }
  }
}

// The pieces of a text converted on their own give what the whole gives once
// their deferred characters have their codes in the text's order: the first
// form of a doubly mapped code wherever it stands, and a user-defined
// character of a later piece keeps its code from a character of an earlier
// one that the table gives a code.
TEST(Utf8PieceToSjisInPlace, PiecesGiveWhatTheWholeGives) {
  const std::string_view yen = "\xC2\xA5\n", pua = "\xEE\x80\x80\n", nkfWave = "\xE3\x80\x9C\n",
                         windowsWave = "\xEF\xBD\x9E\n", emoji = "\xF0\x9F\x98\x80\n";
  const std::vector<std::vector<std::string_view>> texts = {
      {yen, pua},
      {pua, yen},
      {nkfWave, windowsWave},
      {windowsWave, nkfWave},
      {emoji, yen, emoji},
      {"a\n", yen, "b\n", pua, windowsWave, nkfWave, emoji}};
  for (const auto& pieces : texts) {
    std::string whole;
    for (const std::string_view piece : pieces) whole += piece;
    SCOPED_TRACE(ToHex(whole));
    CharTable wholeTable, piecesTable;
    std::string expected = Utf8ToSjisText(whole, wholeTable);
    std::string bytes = whole;
    std::vector<DeferredCharacter> deferred;
    std::size_t from = 0, at = 0;
    for (const std::string_view piece : pieces) {
      std::vector<DeferredCharacter> own;
      const std::size_t length =
          Utf8PieceToSjisInPlace(bytes.data() + from, piece.size(), from, own);
      ASSERT_NE(length, kNoPosition);
      std::memmove(bytes.data() + at, bytes.data() + from, length);
      for (DeferredCharacter d : own) {
        d.out += at;
        deferred.push_back(d);
      }
      from += piece.size();
      at += length;
    }
    bytes.resize(at);
    GiveDeferredCodes(bytes, deferred, piecesTable);
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
    EXPECT_EQ(piecesTable.size(), wholeTable.size());
    EXPECT_EQ(SjisToUtf8Text(bytes, piecesTable).bytes, whole);
  }
  std::string broken = "a\xE3\x81";
  std::vector<DeferredCharacter> deferred;
  EXPECT_EQ(Utf8PieceToSjisInPlace(broken.data(), broken.size(), 0, deferred), kNoPosition);
}

// The scan's count of Shift_JIS bytes is what the conversion writes, with AVX2
// and one character at a time: characters of every length, the half-width
// katakana and their neighbours outside U+FF61-U+FF9F, characters of the
// table, each at every place of a 32-byte block and at the text's end, where
// a short last block is padded; a piece converted in its own bytes takes
// that many.
TEST(ScanUtf8CountingSjis, CountsWhatTheConversionWrites) {
  const char* const fragments[] = {
      "61",       "0A",       "C2 A7",        // §: two bytes in both
      "C2 A5",                                // ¥: the table's
      "E3 81 82", "E4 BA 9C", "EF BD A1",     // ｡, the first half-width katakana
      "EF BD BF", "EF BE 80", "EF BE 9F",     // ｿ ﾀ ﾟ, the last
      "EF BD A0", "EF BE A0", "EF BC A1",     // U+FF60, U+FFA0, Ａ
      "EF BD 9E", "EE 80 80", "F0 9F 98 80",  // ～, U+E000, U+1F600
      "EF BB BF",                             // the mark, as a character
  };
  for (const char* fragment : fragments) {
    const std::string piece = Hex(fragment);
    for (std::size_t before = 0; before < 70; ++before) {
      for (const std::string& after : {std::string(), std::string("\x61\xE3\x81\x82\n")}) {
        const std::string utf8 = std::string(before, 'a') + piece + after;
        SCOPED_TRACE(ToHex(utf8));
        CharTable table;
        const std::size_t written = Utf8ToSjisText(utf8, table).size();
        std::size_t fast = 0, scalar = 0;
        ASSERT_TRUE(yomiku::jconvert::ScanUtf8CountingSjis(utf8, fast).valid);
        ASSERT_TRUE(yomiku::jconvert::ScanUtf8CountingSjisScalar(utf8, scalar).valid);
        EXPECT_EQ(fast, written);
        EXPECT_EQ(scalar, written);
        // A piece of a longer text converts in its own bytes to as many.
        std::string inPlace = utf8;
        std::vector<DeferredCharacter> deferred;
        ASSERT_EQ(Utf8PieceToSjisInPlace(inPlace.data(), inPlace.size(), 3, deferred), written);
      }
    }
  }
  // The mark of a file is counted as a character; not well-formed text is
  // not.
  std::size_t count = 0;
  EXPECT_TRUE(yomiku::jconvert::ScanUtf8CountingSjis("\xEF\xBB\xBF", count).valid);
  EXPECT_EQ(count, 2U);
  EXPECT_FALSE(
      yomiku::jconvert::ScanUtf8CountingSjis(std::string(40, 'a') + "\xEF\xBD", count).valid);
}

TEST(SjisToUtf8Text, FastConversionMatchesTheModel) {
  // Bytes of every kind: ASCII, first bytes, second bytes, 7F, bytes that
  // begin nothing (80, A0, FD-FF), half-width katakana, codes with no
  // character, user-defined codes.
  const std::uint8_t bytes[] = {0x61, 0x09, 0x0A, 0x82, 0xA0, 0x88, 0x9F, 0xE0, 0xEA, 0xF0,
                                0x40, 0x7E, 0x7F, 0x80, 0xA1, 0xDF, 0xFC, 0xFD, 0xFF, 0x85};
  CharTable loaded;
  // Codes F0 40 and F0 41, and 81 60 standing for the Windows wave dash.
  Utf8ToSjisText(Hex("F0 9F 98 80 FF EF BD 9E"), loaded);
  const CharTable& table = loaded;
  std::mt19937 random(11);
  std::vector<std::string> texts;
  for (int t = 0; t < 300; ++t) {
    std::string text;
    const std::size_t count = t < 250 ? random() % 400 : 20000 + random() % 20000;
    for (std::size_t k = 0; k < count; ++k) {
      // Mostly kana pairs, as a dictionary is.
      if (random() % 3 != 0) {
        text += Hex("82 A9");
      } else if (random() % 8 == 0) {
        text += Hex("81 60");
      } else {
        text += static_cast<char>(bytes[random() % std::size(bytes)]);
      }
    }
    texts.push_back(text);
  }
  // The fast loop reads a 64-byte window and the two bytes after it, and a
  // first byte without its second puts the window's pairs out of step with
  // the text: each fragment at each place of a window and of the text's last
  // bytes, among kana pairs and tabs, the pairs before it in either step.
  const std::string_view fragments[] = {
      "82",           // a first byte alone at the end, or before a tab
      "82 7F 82 A0",  // a first byte before 7F, then one before a pair's first
      "88 0A",        // before a line break
      "81 60 81 5C",  // doubly mapped codes, which a table may set
      "F0 40 85 40",  // a user-defined code, a code with no character
      "B1 DF 80 A0",  // half-width katakana, bytes that begin nothing
      "00 FF FD",     // a NUL, bytes that begin nothing
      "83 9F 81 7E",  // Greek and the multiplication sign: two bytes in UTF-8
  };
  for (const std::string_view fragment : fragments) {
    for (std::size_t at = 0; at <= 140; ++at) {
      std::string text(at % 2, '\t');
      for (std::size_t k = 0; k < at / 2; ++k) text += Hex(k % 5 == 4 ? "09 82" : "82 A9");
      text += Hex(fragment);
      texts.push_back(text);
      for (std::size_t k = 0; k < 40; ++k) text += Hex(k % 7 == 6 ? "0A" : "88 9F");
      texts.push_back(text);
    }
  }
  for (const std::string& sjis : texts) {
    SCOPED_TRACE(ToHex(sjis.substr(0, 120)));
    const CharTable none;
    for (const CharTable* used : {&table, &none}) {
      for (const Utf8For use : {Utf8For::File, Utf8For::Screen}) {
        const EncodedText fast = SjisToUtf8Text(sjis, *used, use);
        const EncodedText model = SjisToUtf8TextModel(sjis, *used, use);
        ASSERT_EQ(fast.bytes, model.bytes);
        ASSERT_EQ(fast.unheldAt, model.unheldAt);
      }
    }
  }
}

TEST(Utf8ToSjisText, RunningOutOfCodesSaysHowManyAreNeededAndHowManyFit) {
  const std::size_t fit = CharTable::capacity();
  std::string utf8;
  // Distinct characters of the CJK Extension B block, each needing a code.
  for (char32_t c = 0x20000; c < 0x20000 + fit + 10; ++c) {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    utf8 += '\n';
  }
  CharTable table;
  try {
    Utf8ToSjisText(utf8, table);
    FAIL() << "no CharTableFull";
  } catch (const CharTableFull& full) {
    EXPECT_EQ(full.needed, fit + 10);
    EXPECT_EQ(full.fit, fit);
  }
}

TEST(CharTable, FreeCodesAreTheUserAreaThenCodesNoCharacterHas) {
  EXPECT_TRUE(CharTable::isFreeCode(0xF040));
  EXPECT_TRUE(CharTable::isFreeCode(0xF9FC));
  EXPECT_TRUE(CharTable::isFreeCode(0x8540));  // row 9, empty in both
  EXPECT_TRUE(CharTable::isFreeCode(0x81AD));  // a gap in row 2
  EXPECT_FALSE(CharTable::isFreeCode(0x8140));
  EXPECT_FALSE(CharTable::isFreeCode(0x8740));  // NEC row 13
  EXPECT_FALSE(CharTable::isFreeCode(0x889F));  // the first kanji
  EXPECT_TRUE(CharTable::isFreeCode(0xFA40));   // IBM extension, for EUC-JP files only
  EXPECT_FALSE(CharTable::isFreeCode(0xF07F));  // no second byte 0x7F
  EXPECT_EQ(CharTable::capacity(), 3556u);
}

// EUC-JP's three-byte characters: JIS X 0213 plane 2 (row 1) and JIS X 0212
// (row 16) keep their bytes; the text around them converts as EucToSjis does.
TEST(EucToSjisText, KeepsThreeByteCharactersAndTheirBytes) {
  const struct {
    const char* name;
    std::string_view euc, sjis;
  } cases[] = {
      {"plane 2 and JIS X 0212", "8F A1 A1 09 B4 C1 8F B0 A1 0A", "F0 40 09 8A BF F0 41 0A"},
      {"one character, one code", "8F A1 A1 8F A1 A1", "F0 40 F0 40"},
      {"around half-width katakana", "8E B1 8F A1 A1 8E B2", "B1 F0 40 B2"},
      {"a cut 0x8F as today", "61 8F A1", "61 3F 3F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharTable table;
    const std::string euc = Hex(c.euc);
    const std::string sjis = EucToSjisText(euc, table);
    EXPECT_EQ(ToHex(sjis), c.sjis);
    const EncodedText back = SjisToEucText(sjis, table);
    if (table.empty()) continue;  // "?" stays "?"
    EXPECT_EQ(back.unheldAt, kNoPosition);
    EXPECT_EQ(ToHex(back.bytes), ToHex(euc));
  }
  // Without 0x8F nothing differs from EucToSjis, and the table stays empty.
  CharTable table;
  const std::string plain = Hex("B4 C1 8E B1 FF A1");
  EXPECT_EQ(EucToSjisText(plain, table), yomiku::jconvert::EucToSjis(plain));
  EXPECT_TRUE(table.empty());
}

// A JIS X 0213 dictionary takes many unassigned codes for plane 1 itself; the
// IBM extension codes, which EUC-JP cannot write, make room for plane 2.
TEST(EucToSjisText, TakesTheIbmExtensionCodesOnceTheOthersAreUsed) {
  std::string euc = Hex("A9 A1 0A");  // plane 1, row 9: 85 40 is the file's own
  for (int k = 0; k < 3600; ++k) {
    euc += '\x8F';
    euc += static_cast<char>(0xA1 + k / 94);
    euc += static_cast<char>(0xA1 + k % 94);
    euc += '\n';
  }
  CharTable table;
  const std::string sjis = EucToSjisText(euc, table);
  EXPECT_EQ(table.size(), 3600u);
  EXPECT_EQ(sjis.find(Hex("85 40")), 0u);
  EXPECT_EQ(sjis.find(Hex("85 40"), 1), std::string::npos);
  EXPECT_NE(sjis.find(Hex("0A FA 40 0A")), std::string::npos);
  EXPECT_EQ(SjisToEucText(sjis, table).bytes, euc);
}

TEST(EucToSjisText, ThreeByteCharactersShowAsUnicode) {
  CharTable table;
  const std::string sjis = EucToSjisText(Hex("8F A1 A1 8F B0 A1"), table);
  EXPECT_EQ(ToHex(SjisToUtf8Text(sjis, table, Utf8For::Screen).bytes),
            "F0 A0 82 89 E4 B8 82");  // U+20089 (plane 2, 1-1-1), U+4E02 (JIS X 0212, 16-01)
}

// JIS X 0213 plane 1 beyond JIS X 0208 arrives from EUC-JIS-2004 as codes
// the Windows code page leaves unassigned: the screen shows its characters,
// a file written as UTF-8 still cannot hold them.
TEST(EucToSjisText, PlaneOneCharactersShowAsUnicode) {
  CharTable table;
  // 俱 (1-14-1), か゚ (1-4-87, a base and its combining mark), à (1-9-54), あ
  const std::string sjis = EucToSjisText(Hex("AE A1 A4 F7 A9 D6 A4 A2"), table);
  EXPECT_EQ(ToHex(sjis), "87 9F 82 F5 85 75 82 A0");
  EXPECT_EQ(ToHex(SjisToUtf8Text(sjis, table, Utf8For::Screen).bytes),
            "E4 BF B1 E3 81 8B E3 82 9A C3 A0 E3 81 82");
  const EncodedText file = SjisToUtf8Text(sjis, table);
  EXPECT_EQ(file.unheldAt, 0u);
  // A long text takes the fast loop, which leaves these codes to the same step.
  std::string many;
  for (int k = 0; k < 40; ++k) many += sjis + "\t";
  std::string shown;
  for (int k = 0; k < 40; ++k) shown += Hex("E4 BF B1 E3 81 8B E3 82 9A C3 A0 E3 81 82 09");
  EXPECT_EQ(SjisToUtf8Text(many, table, Utf8For::Screen).bytes, shown);
  // Typed into an EUC-JP dictionary, such a character takes its code again;
  // a Shift_JIS dictionary cannot hold it.
  table.setAcceptsNew(CharTable::Accepts::EucPlane2);
  EXPECT_EQ(ToHex(TypedUtf8ToSjis(Hex("E4 BF B1 C3 A0"), &table).value_or("none")), "87 9F 85 75");
  CharTable sjisTable;
  EXPECT_FALSE(TypedUtf8ToSjis(Hex("E4 BF B1"), &sjisTable).has_value());
}

// What each code cannot hold stops a save, at the first such character.
TEST(FirstUnheld, NamesTheFirstCharacterEachCodeCannotHold) {
  CharTable table;
  const std::string sjis = Utf8ToSjisText(Hex("61 F0 9F 98 80"), table);  // a, U+1F600
  ASSERT_EQ(ToHex(sjis), "61 F0 40");
  EXPECT_EQ(FirstUnheldForSjis(sjis, table), 1u);
  EXPECT_EQ(FirstUnheldForJis(sjis, table), 1u);
  EXPECT_EQ(SjisToEucText(sjis, table).unheldAt, 1u);
  EXPECT_EQ(DescribeCharacter(std::string_view(sjis).substr(1), table), "U+1F600");
  const CharTable none;
  // IBM extensions: Shift_JIS holds them, EUC-JP and JIS do not.
  EXPECT_EQ(FirstUnheldForSjis(Hex("61 FA 40"), none), kNoPosition);
  EXPECT_EQ(FirstUnheldForJis(Hex("61 FA 40"), none), 1u);
  EXPECT_EQ(SjisToEucText(Hex("61 FA 40"), none).unheldAt, 1u);
  // A doubly mapped code standing for its Windows form is plain Shift_JIS.
  CharTable windows;
  EXPECT_EQ(ToHex(Utf8ToSjisText(Hex("EF BD 9E"), windows)), "81 60");
  EXPECT_EQ(FirstUnheldForJis(Hex("81 60"), windows), kNoPosition);
  EXPECT_EQ(ToHex(SjisToEucText(Hex("81 60"), windows).bytes), "A1 C1");
}

TEST(SjisPairWalk, FastWalkMakesTheModelsCalls) {
  // Bytes of every kind: ASCII, first bytes (A0 among them), second bytes,
  // 7F, bytes that begin nothing (80, FD-FF), half-width katakana, IBM
  // extensions, user-defined codes and those the table gives characters.
  std::vector<std::string> pieces;
  for (const char* hex :
       {"61", "0A", "82", "A0", "9F", "E0", "F0",    "F9",    "FC",    "40",    "7E",    "7F",
        "80", "A1", "DF", "FD", "FF", "85", "F0 40", "F0 41", "F0 42", "FA 40", "81 60", "88 9F"}) {
    pieces.push_back(Hex(hex));
  }
  CharTable loaded;
  // F0 40 and F0 41 for U+1F600 and the byte FF, 81 60 for the Windows wave dash.
  Utf8ToSjisText(Hex("F0 9F 98 80 FF EF BD 9E"), loaded);
  // With the user-defined area taken, a code whose first byte is below F0.
  CharTable full;
  for (unsigned code = 0xF040; code <= 0xF9FC; ++code)
    full.reserve(static_cast<std::uint16_t>(code));
  const std::uint16_t low = full.assign(U'\U0001F600').value();
  ASSERT_LT(low, 0xF000);
  pieces.push_back({static_cast<char>(low >> 8), static_cast<char>(low & 0xFF)});
  const CharTable none;
  std::mt19937 random(16);
  std::vector<std::string> texts;
  // Every piece at every place of a window, after a run of kana pairs that
  // leaves the window's pairs whole or puts a first byte at its end.
  for (std::size_t offset = 0; offset < 66; ++offset) {
    for (const std::string& piece : pieces) {
      std::string text(offset % 2, 'a');
      for (std::size_t k = 0; k < offset / 2; ++k) text += Hex("82 A9");
      text += piece;
      for (int k = 0; k < 80; ++k) text += Hex("82 A9");
      texts.push_back(text);
    }
  }
  // Mostly kana pairs, as a dictionary is, and the pieces among them.
  for (int t = 0; t < 300; ++t) {
    std::string text;
    const std::size_t count = t < 250 ? random() % 400 : 5000 + random() % 5000;
    const unsigned odds = 2 + random() % 60;
    for (std::size_t k = 0; k < count; ++k) {
      text += random() % odds != 0 ? Hex("82 A9") : pieces[random() % pieces.size()];
    }
    texts.push_back(text);
  }
  for (const std::string& sjis : texts) {
    SCOPED_TRACE(ToHex(sjis.substr(0, 200)));
    for (const CharTable* used : {&std::as_const(loaded), &std::as_const(full), &none}) {
      const auto model = SjisPairWalk(sjis, *used, false);
      ASSERT_EQ(SjisPairWalk(sjis, *used, true), model);
      // A walk ended by its callback ends where the model's does.
      if (model.size() > 1) {
        const auto firstTwo = SjisPairWalk(sjis, *used, true, 2);
        ASSERT_EQ(firstTwo, decltype(model)(model.begin(), model.begin() + 2));
      }
    }
  }
}

TEST(TypedUtf8ToSjis, GivesCodesOnlyWhereTheDictionaryCanStoreThem) {
  const std::string emoji = Hex("F0 9F 98 80");
  CharTable sjisTable;  // a Shift_JIS dictionary
  EXPECT_FALSE(TypedUtf8ToSjis(emoji, &sjisTable));
  EXPECT_FALSE(TypedUtf8ToSjis(emoji, nullptr));
  EXPECT_EQ(ToHex(*TypedUtf8ToSjis(Hex("E3 80 9C EF BD 9E"), nullptr)), "81 60 81 60");
  EXPECT_FALSE(TypedUtf8ToSjis(Hex("E3 81"), nullptr));  // not UTF-8

  CharTable utf8Table;  // a UTF-8 dictionary that already holds U+00E9
  Utf8ToSjisText(Hex("C3 A9"), utf8Table);
  utf8Table.setAcceptsNew(CharTable::Accepts::Anything);
  EXPECT_EQ(ToHex(*TypedUtf8ToSjis(Hex("C3 A9"), &utf8Table)), "F0 40");
  EXPECT_EQ(ToHex(*TypedUtf8ToSjis(emoji + emoji, &utf8Table)), "F0 41 F0 41");
  EXPECT_EQ(ToHex(SjisToUtf8Text(Hex("F0 41"), utf8Table).bytes), ToHex(emoji));

  CharTable eucTable;  // an EUC-JP dictionary takes what 0x8F can write
  eucTable.setAcceptsNew(CharTable::Accepts::EucPlane2);
  EXPECT_FALSE(TypedUtf8ToSjis(emoji, &eucTable));
  const auto kanji = TypedUtf8ToSjis(Hex("F0 A0 82 89"), &eucTable);  // U+20089
  ASSERT_TRUE(kanji);
  EXPECT_EQ(ToHex(SjisToEucText(*kanji, eucTable).bytes), "8F A1 A1");
}

}  // namespace
