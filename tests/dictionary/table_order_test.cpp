// The codes of characters beyond Shift_JIS must not depend on the order of
// the file's lines: a save reorders them, and with other codes the next load
// would sort, and the next save write, the lines in another order again.
#include "dictionary/table_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/load_dictionary.h"
#include "jconvert/unicode.h"
#include "tests/jconvert/hex.h"
#include "tests/support/entry_lines.h"

namespace yomiku::dictionary {
namespace {

using jconvert::test::Hex;

std::vector<std::pair<std::uint16_t, char32_t>> Entries(const CharTable& table) {
  auto entries = table.entries();
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(GiveCodesInCharacterOrder, EveryOrderOfTheLinesLoadsTheSameList) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } files[] = {
      // 😀 and 😁 take free codes; zz⇥😀 sorts before both readings.
      {"UTF-8, characters beyond Shift_JIS",
       {Hex("F0 9F 98 81 09 71"), Hex("F0 9F 98 80 09 70"), "zz\t" + Hex("F0 9F 98 80"),
        "y\t" + Hex("F0 A0 80 8B")}},
      // ― U+2015 (the Windows form of 81 5C) and — U+2014 (nkf's), with the
      // reading あ of one and a word of the other.
      {"UTF-8, both forms of a doubly mapped code",
       {Hex("E2 80 95 09 61"), Hex("E2 80 94 09 62"), Hex("E3 81 82 09 E2 80 95")}},
      // Three-byte characters of JIS X 0212 in EUC-JP.
      {"EUC-JP, 0x8F characters",
       {Hex("8F B0 A1 09 61"), Hex("8F B0 A2 09 62"), "c\t" + Hex("8F B0 A2 A4 A2")}},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    std::vector<std::string> lines = file.lines;
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> firstList;
    std::vector<std::pair<std::uint16_t, char32_t>> firstTable;
    int orders = 0;
    do {
      std::string text;
      for (const std::string& line : lines) text += line + "\n";
      const LoadedDictionary loaded = LoadDictionary(text, nullptr, nullptr);
      if (orders++ == 0) {
        firstList = LinesOf(loaded.entries);
        firstTable = Entries(loaded.table);
        EXPECT_FALSE(firstTable.empty());
      } else {
        EXPECT_EQ(LinesOf(loaded.entries), firstList) << "order " << orders;
        EXPECT_EQ(Entries(loaded.table), firstTable) << "order " << orders;
      }
    } while (std::next_permutation(lines.begin(), lines.end()));
  }
}

TEST(GiveCodesInCharacterOrder, BothFormsGiveTheCodeItsUsualOne) {
  // ― first: before, the code stood for the form that came first.
  FileFormat format;
  CharTable table;
  const platform::TextBuffer sjis = DecodeFileText(Hex("E2 80 95 0A E2 80 94 0A"), format, table);
  ASSERT_EQ(jconvert::SjisCodeToUnicode(0x815C), U'\u2014');
  EXPECT_EQ(table.characterOf(0x815C), 0u);
  const auto given = table.codeOf(U'\u2015');
  ASSERT_TRUE(given.has_value());
  EXPECT_TRUE(CharTable::isFreeCode(*given));
  const std::string code{static_cast<char>(*given >> 8), static_cast<char>(*given & 0xFF)};
  EXPECT_EQ(sjis.view(), code + "\n" + Hex("81 5C") + "\n");
}

}  // namespace
}  // namespace yomiku::dictionary
