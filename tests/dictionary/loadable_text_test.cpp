/*
 * Checks how raw bytes are judged before they become a dictionary: FindLoadableText either refuses
 * them as UTF-16 or binary, or gives the length of the text in front of the first NUL. Small cases
 * pin the verdict and the byte counts, large ones the offsets of the first NUL, binary byte and
 * ESC. The result then feeds the message functions, and LoadDictionary must throw RefusedFile with
 * the same text that RefusalMessage gives for the same bytes.
 */
#include "dictionary/loadable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary/load_dictionary.h"
#include "jconvert/sjis_literal.h"
#include "tests/jconvert/hex.h"

namespace yomiku::dictionary {
namespace {

using namespace yomiku::literals;
using jconvert::test::Hex;
using Refusal = LoadableText::Refusal;

std::string Repeat(const std::string& part, int times) {
  std::string whole;
  for (int k = 0; k < times; ++k) whole += part;
  return whole;
}

// あい⇥アイ↵ and 一⇥丁↵ (U+4E00, U+4E01: a NUL on the other side) in UTF-16.
const std::string kLineLe =
    Hex("42 30 44 30 09 00 A2 30 A4 30 0D 00 0A 00 00 4E 09 00 01 4E 0A 00");
// TAB, CR and LF put their zero byte at even offsets here (4, 10, 12), while U+4E00 puts one at an
// odd offset, 15. The byte order must be told although zeros stand on both sides.
const std::string kLineBe =
    Hex("30 42 30 44 00 09 30 A2 30 A4 00 0D 00 0A 4E 00 00 09 4E 01 00 0A");

// textEnd is the offset of the first NUL, or the size without one, and notLoaded counts from that
// NUL to the end, so the two add up to the size: 61 07 00 62 gives 2 and 2. A binary byte refuses
// the file but leaves both counts as they are. A NUL at offset 0 is refused as binary, not taken
// as an empty text.
TEST(FindLoadableText, RefusesUtf16AndBinaryAndCutsTextAtTheFirstNul) {
  const struct {
    const char* name;
    std::string bytes;
    Refusal refusal;
    std::size_t textEnd, notLoaded;
  } cases[] = {
      {"empty", "", Refusal::None, 0, 0},
      {"text", "a\tx\n", Refusal::None, 4, 0},
      {"FF FE", Hex("FF FE 61 00"), Refusal::Utf16Le, 0, 0},
      {"FE FF", Hex("FE FF 00 61"), Refusal::Utf16Be, 0, 0},
      {"FF FE alone", Hex("FF FE"), Refusal::Utf16Le, 0, 0},
      {"UTF-16LE", Repeat(kLineLe, 20), Refusal::Utf16Le, 14, 426},
      {"UTF-16BE", Repeat(kLineBe, 20), Refusal::Utf16Be, 4, 436},
      {"ASCII in UTF-16LE", Hex("61 00 09 00 62 00 0A 00"), Refusal::Utf16Le, 1, 7},
      {"one NUL after the text", "a\tx\n" + Hex("00"), Refusal::None, 4, 1},
      {"NUL padding", "a\tx\n" + std::string(64, '\0'), Refusal::None, 4, 64},
      {"text after the NUL", "b\ty\n" + Hex("00") + "c\tz\n", Refusal::None, 4, 5},
      {"a NUL first", Hex("00 61 09 78"), Refusal::Binary, 0, 4},
      {"a byte below 08", Hex("61 01 62"), Refusal::Binary, 3, 0},
      {"FF", Hex("61 09 FF"), Refusal::Binary, 3, 0},
      {"a binary byte, then a NUL", Hex("61 07 00 62"), Refusal::Binary, 2, 2},
      {"ELF", Hex("7F 45 4C 46 02 01 01 00 00 00"), Refusal::Binary, 7, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadableText text = FindLoadableText(c.bytes);
    EXPECT_EQ(text.refusal, c.refusal);
    // A UTF-16 row is compared by its refusal alone; its two counts are not looked at.
    if (c.refusal == Refusal::Utf16Le || c.refusal == Refusal::Utf16Be) continue;
    EXPECT_EQ(text.textEnd, c.textEnd);
    EXPECT_EQ(text.notLoaded, c.notLoaded);
  }
}

// A text of a few MiB is scanned in shares on several threads: the first
// NUL, binary byte and ESC are found wherever they stand, one in an earlier
// share winning over one in a later, and a byte after the NUL counts for
// nothing, as when the text is walked once from its start.
TEST(FindLoadableText, FindsTheFirstOfEachInAnyShareOfALargeText) {
  // Each line is 13 bytes, so the loop stops at 241,980 lines and n is 3,145,740, just past 3 MiB.
  std::string lines;
  while (lines.size() < (std::size_t{3} << 20)) lines += "abc\tdef ghi\r\n";
  const std::size_t n = lines.size();
  const struct {
    const char* name;
    std::vector<std::pair<std::size_t, char>> bytes;
    Refusal refusal;
    std::size_t textEnd, binaryAt, escapeAt;
  } cases[] = {
      {"clean", {}, Refusal::None, n, 0, std::string_view::npos},
      {"a binary byte late", {{n - 7, '\x03'}}, Refusal::Binary, n, n - 7, std::string_view::npos},
      {"FF last, 01 later still",
       {{n - 1, '\xFF'}, {n / 2, '\x01'}},
       Refusal::Binary,
       n,
       n / 2,
       std::string_view::npos},
      {"a NUL, then binary bytes and an ESC",
       {{n / 3, '\0'}, {n / 2, '\x02'}, {n - 2, '\x1B'}},
       Refusal::None,
       n / 3,
       0,
       std::string_view::npos},
      {"ESCs in two shares, a NUL after them",
       {{n / 5, '\x1B'}, {4 * n / 5, '\x1B'}, {n - 3, '\0'}},
       Refusal::None,
       n - 3,
       0,
       n / 5},
      {"a binary byte and a NUL in one share",
       {{n / 2, '\x05'}, {n / 2 + 9, '\0'}},
       Refusal::Binary,
       n / 2 + 9,
       n / 2,
       std::string_view::npos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = lines;
    // Bytes are overwritten, not inserted, so the size stays n and the offsets in the table hold
    // whatever the order of the edits.
    for (const auto& [at, byte] : c.bytes) bytes[at] = byte;
    const LoadableText text = FindLoadableText(bytes);
    EXPECT_EQ(text.refusal, c.refusal);
    EXPECT_EQ(text.textEnd, c.textEnd);
    EXPECT_EQ(text.notLoaded, n - c.textEnd);
    // The 0 that the other rows give for binaryAt only fills the column, so it is compared for
    // refused texts alone.
    if (c.refusal == Refusal::Binary) {
      EXPECT_EQ(text.binaryAt, c.binaryAt);
      // Plain char may be signed, and a byte such as 0xFF would then compare as a negative number
      // without the cast.
      EXPECT_EQ(text.binaryByte, static_cast<unsigned char>(bytes[c.binaryAt]));
    }
    EXPECT_EQ(text.escapeAt, c.escapeAt);
  }
}

TEST(FindLoadableText, MessagesSayWhatAndWhere) {
  const struct {
    std::string bytes;
    std::string_view message;
  } refusals[] = {
      {Repeat(kLineLe, 20),
       u8"UTF-16LE のファイルは読み込めません。iconv -f UTF-16LE -t UTF-8 元のファイル > "
       "新しいファイル で UTF-8 にしてから読み込んでください"_sjis},
      {Hex("FE FF 00 61"),
       u8"UTF-16BE のファイルは読み込めません。iconv -f UTF-16 -t UTF-8 元のファイル > "
       "新しいファイル で UTF-8 にしてから読み込んでください"_sjis},
      {Hex("61 09 78 0A 62 01"),
       u8"バイナリファイルのようなので読み込みません（6 バイト目が 0x01）"_sjis},
      {Hex("00 61"), u8"バイナリファイルのようなので読み込みません（1 バイト目が 0x00）"_sjis},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(RefusalMessage(FindLoadableText(c.bytes)), c.message);
    // The load gets no log or beep callback, so the exception alone carries the message. Returning
    // normally reaches ADD_FAILURE, which records the failure and lets the remaining cases run.
    try {
      LoadDictionary(c.bytes, nullptr, nullptr);
      ADD_FAILURE() << "loaded";
    } catch (const RefusedFile& refused) {
      EXPECT_EQ(refused.message(), c.message);
    }
  }

  // Nine bytes with the NUL at offset 4: the message counts from 1 and so names byte 5, with 4
  // bytes loaded and 5 left out, the NUL among them.
  const LoadableText cut = FindLoadableText("b\ty\n" + Hex("00") + "c\tz\n");
  EXPECT_EQ(NotLoadedMessage(cut),
            u8"5 バイト目に NUL (0x00) があるので、その前の 4 バイトだけを読み込みました。"
            "NUL から後の 5 バイトは読み込んでいません"_sjis);
  EXPECT_EQ(ReplacePartlyLoadedQuestion(cut),
            u8"このファイルは NUL の前までしか読み込んでいません。上書きすると、読み込まなかった "
            "5 バイトは失われます。保存しますか？"_sjis);
}

}  // namespace
}  // namespace yomiku::dictionary
