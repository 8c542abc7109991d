/*
 * Pins down the line order that the reading lookup depends on, and how an entry line is split into
 * fields and joined again. CompareLines is checked by sign alone, FindYomiIndex on lists built
 * already in that order, and SplitEntry and JoinWords on plain strings. The tests share no state.
 */
#include "dictionary/reading_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {
namespace {

// Keeps the lines in the order given and does not sort, so a caller that searches the list must
// pass lines already in CompareLines order.
EntryList listOf(const std::vector<std::string>& lines) {
  EntryList list;
  for (const std::string& line : lines) list.add(line);
  return list;
}

TEST(CompareLines, OrdersBytesUnsignedWithPrefixFirst) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"a\tx", "a\tx", 0},
      {"ab\tx", "abc\ty", -1},  // a reading before a longer one that begins with it
      {"a\tz", "ab\tx", -1},    // TAB sorts below every printable byte
      {"", "\tw", -1},          // a blank line before everything
      {"\tw", "a", -1},         // an empty reading before every other reading
      {"ab", "ab\tx", -1},      // reading-only line before the entries of its reading
      {"\x82\xa0", "z", 1},     // bytes compare unsigned: 0x82 > 'z'
      {"A", "a", -1},           // no case folding
      {std::string("a\0b", 3), std::string("a\0c", 3), -1},
  };
  for (const Case& c : cases) {
    // Only the sign is compared, so any positive or negative result passes. The swapped call below
    // must give the opposite sign, as a sort needs.
    const int r = CompareLines(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int back = CompareLines(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(FindYomiIndex, EmptyListLogsAndGivesMinusOne) {
  EntryList empty;
  std::vector<std::string> logged;
  EXPECT_EQ(FindYomiIndex(empty, "a", [&](std::string_view s) { logged.emplace_back(s); }), -1);
  // ASSERT, since going on with an empty vector would make logged[0] read out of bounds.
  ASSERT_EQ(logged.size(), 1u);
  // 何も登録されてないですよ
  EXPECT_EQ(logged[0],
            "\x89\xBD\x82\xE0\x93\x6F\x98\x5E\x82\xB3\x82\xEA\x82\xC4\x82\xC8\x82\xA2\x82\xC5"
            "\x82\xB7\x82\xE6");
}

TEST(FindYomiIndex, FirstLineNotBeforeTheReadingOrTheLast) {
  // "c" is missing, so it gives the first line after it, "d" at 2. "e" and "\xff" lie past every
  // line and give the last index, also 2.
  const EntryList abd = listOf({"a\tx", "b\ty", "d\tz"});
  struct Case {
    std::string s;
    int index;
  } cases[] = {{"b", 1}, {"c", 2}, {"e", 2}, {"a", 0}, {"", 0}, {"\xff", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindYomiIndex(abd, c.s, nullptr), c.index) << c.s;
  }
}

TEST(FindYomiIndex, ReadingOnlyLineAndDuplicatesGiveTheirFirstLine) {
  EXPECT_EQ(FindYomiIndex(listOf({"a\tx", "ab", "abc\ty"}), "ab", nullptr), 1);
  EXPECT_EQ(FindYomiIndex(listOf({"a\tx", "b\t1", "b\t2", "c\tz"}), "b", nullptr), 1);
  // Binary search over many lines finds every one of them.
  EntryList many;
  // Every number from 10000 to 10999 has five digits, so counting up is also byte order and the
  // list is sorted as built.
  for (int i = 0; i < 1000; ++i) many.add(std::to_string(10000 + i) + "\tw");
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(FindYomiIndex(many, std::to_string(10000 + i), nullptr), i);
  }
}

TEST(SplitEntry, FieldsOfEachForm) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {"r\tw1\tw2", {"r", "w1", "w2"}},
      {"r", {"r"}},
      {"r\t", {"r"}},
      {"\tw", {"", "w"}},
      {"r\t\tw", {"r", "", "w"}},
      {"r\tw\t\t", {"r", "w", ""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The element already there shows that fields are appended and the target is not cleared.
    std::vector<std::string> target{"kept"};
    SplitEntry(target, c.line);
    std::vector<std::string> expected{"kept"};
    // A TAB ends a field, so "r\t" gives one field, while the second closing TAB of "r\tw\t\t"
    // ends an empty third one.
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(target, expected) << c.line;
  }
}

TEST(JoinWords, TabsBetweenAndControlBytesOffBothEnds) {
  struct Case {
    std::vector<std::string> words;
    std::string joined;
  } cases[] = {
      {{" x", "y "}, "x\ty"},
      {{"", "w"}, "w"},
      {{}, ""},
      {{"a", "", "b"}, "a\t\tb"},
      {{"\x81\x40x", "y\x81\x40"}, "\x81\x40x\ty\x81\x40"},  // ideographic space kept
      {{" ", "\x01"}, ""},
      {{"a\x7f"}, "a\x7f"},  // DEL is above 0x20
  };
  // The ends are trimmed as if after joining: "" and "w" make "\tw", which loses its TAB, while
  // the two TABs inside "a\t\tb" stay.
  for (const Case& c : cases) EXPECT_EQ(JoinWords(c.words), c.joined);
}

}  // namespace
}  // namespace yomiku::dictionary
