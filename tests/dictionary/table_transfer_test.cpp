#include "dictionary/table_transfer.h"

#include <gtest/gtest.h>

#include "dictionary/unicode_text.h"
#include "tests/support/entry_lines.h"

#include <string>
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

}  // namespace
}  // namespace yomiku::dictionary
