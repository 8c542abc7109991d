#include "dictionary/table_transfer.h"

#include <gtest/gtest.h>

#include "dictionary/unicode_text.h"
#include "tests/support/entry_lines.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace yomiku::dictionary {
namespace {

// UTF-8 of a line, read under table.
std::string Utf8Of(std::string_view sjis, const CharTable& table) {
  return SjisToUtf8Text(sjis, table).bytes;
}

TEST(MoveIntoTable, EachCodeMeansInTheNewTableWhatItMeantInItsOwn) {
  // 😀 🐈, 〜 in its Windows form U+FF5E, and あ.
  const std::string smile = "\xF0\x9F\x98\x80", cat = "\xF0\x9F\x90\x88", wave = "\xEF\xBD\x9E",
                    a = "\xE3\x81\x82";
  CharTable base;
  EntryList baseLines;
  baseLines.add(Utf8ToSjisText("a\t" + smile, base));
  CharTable other;
  EntryList otherLines;
  for (const std::string& utf8 :
       std::vector<std::string>{"b\t" + cat, "c\t" + smile, "d\t" + wave + a, "e\tplain"}) {
    otherLines.add(Utf8ToSjisText(utf8, other));
  }
  // Both tables gave their first emoji the same first free code.
  ASSERT_EQ(baseLines.line(0).substr(2), otherLines.line(0).substr(2));

  const std::vector<std::string> before = LinesOf(otherLines);
  MoveIntoTable(otherLines, other, base);
  EXPECT_EQ(Utf8Of(otherLines.line(0), base), "b\t" + cat);
  EXPECT_EQ(Utf8Of(otherLines.line(1), base), "c\t" + smile);
  EXPECT_EQ(Utf8Of(otherLines.line(2), base), "d\t" + wave + a);
  EXPECT_EQ(otherLines.line(3), before[3]);
  // The base's own lines mean what they meant.
  EXPECT_EQ(Utf8Of(baseLines.line(0), base), "a\t" + smile);
  // 😀 is the code base had given it.
  EXPECT_EQ(otherLines.line(1).substr(2), baseLines.line(0).substr(2));
}

TEST(MoveIntoTable, TwoEmptyTablesLeaveTheLinesAlone) {
  CharTable from, into;
  EntryList lines;
  lines.add("a\t\xF0\x40");  // a user-defined character of the Windows code page
  MoveIntoTable(lines, from, into);
  EXPECT_EQ(lines.line(0), "a\t\xF0\x40");
  EXPECT_TRUE(into.empty());
}

// Undo and redo of an import: the table goes back to what it was, so that a
// later character gets the code it would have had, and comes again with the
// codes the merged lines hold.
TEST(CharTableAddition, TakenBackAndMadeAgain) {
  using Entries = std::vector<std::pair<std::uint16_t, char32_t>>;
  const auto sorted = [](const CharTable& table) {
    Entries entries = table.entries();
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  CharTable before;
  const std::uint16_t kept = *before.assign(U'\U0001F600');
  CharTable table = before;
  const std::uint16_t cat = *table.assign(U'\U0001F408');
  const std::uint16_t dog = *table.assign(U'\U0001F415');
  const CharTable after = table;
  const CharTable::Addition addition = table.additionSince(before);
  EXPECT_EQ(addition.entries.size(), 2u);

  table.takeBack(addition);
  EXPECT_EQ(sorted(table), sorted(before));
  CharTable fresh = before;
  EXPECT_EQ(table.assign(U'\U0001F41F'), fresh.assign(U'\U0001F41F'));  // the cat's code
  // That character took a code of the addition meanwhile (a search typed
  // it, say): it gives the code up again.
  table.makeAgain(addition);
  EXPECT_EQ(sorted(table), sorted(after));
  EXPECT_EQ(table.codeOf(U'\U0001F408'), cat);
  EXPECT_EQ(table.characterOf(dog), U'\U0001F415');
  EXPECT_EQ(table.assign(U'\U0001F41F'), CharTable(after).assign(U'\U0001F41F'));

  // A code given out after the addition stays, and so does its place.
  const std::uint16_t later = *table.assign(U'\U0001F980');
  table.takeBack(addition);
  EXPECT_EQ(table.codeOf(U'\U0001F980'), later);
  EXPECT_EQ(table.codeOf(U'\U0001F600'), kept);
  EXPECT_FALSE(table.codeOf(U'\U0001F408'));
  EXPECT_GT(*table.assign(U'\U0001F981'), later);
  table.makeAgain(addition);
  EXPECT_EQ(table.codeOf(U'\U0001F408'), cat);
  EXPECT_EQ(table.characterOf(later), U'\U0001F980');

  // Into a table that was empty: empty again.
  CharTable none;
  CharTable grown = none;
  grown.assign(U'\U0001F600');
  const CharTable::Addition first = grown.additionSince(none);
  grown.takeBack(first);
  EXPECT_TRUE(grown.empty());
  EXPECT_EQ(grown.characterOf(kept), 0u);
}

}  // namespace
}  // namespace yomiku::dictionary
