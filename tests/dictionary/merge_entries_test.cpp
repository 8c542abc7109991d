#include "dictionary/merge_entries.h"

#include <gtest/gtest.h>

#include "dictionary/save_order.h"
#include "tests/support/entry_lines.h"

#include <string>
#include <vector>

namespace yomiku::dictionary {
namespace {

EntryList ListOf(const std::vector<std::string>& lines) {
  EntryList list;
  for (const std::string& line : lines) list.add(line);
  return list;
}

// The merged list must be what a load of its own save would give: in the
// editor's reading order.
void ExpectInReadingOrder(const EntryList& list) {
  EntryList sorted = ListOf(LinesOf(list));
  sorted.sort();
  EXPECT_EQ(LinesOf(list), LinesOf(sorted));
}

TEST(MergeEntries, ReadingsAndWordsInTheOrderFirstMet) {
  struct Case {
    const char* what;
    std::vector<std::string> base;
    std::vector<std::vector<std::string>> others;
    std::vector<std::string> merged;
    std::int32_t readingsAdded, wordsAdded, duplicatesDropped;
  } cases[] = {
      {"a new reading", {"a\tx"}, {{"b\ty"}}, {"a\tx", "b\ty"}, 1, 1, 0},
      {"base's words first, each once", {"a\tx"}, {{"a\ty\tx"}}, {"a\tx\ty"}, 0, 1, 0},
      {"nothing new", {"a\tx\ty"}, {{"a\ty"}}, {"a\tx\ty"}, 0, 0, 0},
      {"base's own repeat goes", {"a\tx\ty\tx"}, {}, {"a\tx\ty"}, 0, 0, 1},
      {"the other's repeat goes", {}, {{"a\tx\tx"}}, {"a\tx"}, 1, 1, 0},
      {"empty fields hold nothing", {}, {{"a\t\tx\t"}}, {"a\tx"}, 1, 1, 0},
      {"a reading-only line gets its TAB", {"a"}, {}, {"a\t"}, 0, 0, 0},
      {"a reading without words", {}, {{"b\t"}}, {"b\t"}, 1, 0, 0},
      {"a reading-only line gains a word", {"a\t"}, {{"a\tx"}}, {"a\tx"}, 0, 1, 0},
      {"others in their order", {"a\tx"}, {{"a\tz"}, {"a\ty\tz"}}, {"a\tx\tz\ty"}, 0, 2, 0},
      {"readings are bytes: no case folding", {"a\tx"}, {{"A\ty"}}, {"A\ty", "a\tx"}, 1, 1, 0},
      // あい and あいう (Shift_JIS): the shorter reading first.
      {"a reading before its extensions",
       {"\x82\xA0\x82\xA2\x82\xA4\tx"},
       {{"\x82\xA0\x82\xA2\ty"}},
       {"\x82\xA0\x82\xA2\ty", "\x82\xA0\x82\xA2\x82\xA4\tx"},
       1,
       1,
       0},
      // A control byte sorts below the TAB: "a" + 0x01 comes before "a".
      {"a control byte in a reading", {"a", "a\x01\ty"}, {{"a\tx"}}, {"a\x01\ty", "a\tx"}, 0, 1, 0},
      // Taken to be in order, it is found out of order only after lines
      // were joined: those must not count twice.
      {"an other in order until its last lines",
       {"a\tx", "c\tz"},
       {{"a\ty", "b\tq", "d\tr", "b\ts", "a\tw"}},
       {"a\tx\ty\tw", "b\tq\ts", "c\tz", "d\tr"},
       2,
       5,
       0},
      // Kept lines and lines written anew, of three reading lengths, the
      // save's groups interleaving the merge's order.
      {"readings of several lengths",
       {"ab\tx", "abc\ty", "b\tz", "bcd\tw\tw"},
       {{"a\tv", "ab\tu", "bcd\tt", "c"}},
       {"a\tv", "ab\tx\tu", "abc\ty", "b\tz", "bcd\tw\tt", "c\t"},
       2,
       3,
       1},
      {"lines of one reading in an unsorted other",
       {},
       {{"b\tq", "a\tx", "b\tr\tq", "a\ty"}},
       {"a\tx\ty", "b\tq\tr"},
       2,
       4,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryList base = ListOf(c.base);
    std::vector<EntryList> others;
    for (const auto& lines : c.others) others.push_back(ListOf(lines));
    std::vector<const EntryList*> pointers;
    for (const EntryList& other : others) pointers.push_back(&other);
    const MergeResult result = MergeEntries(base, pointers);
    EXPECT_EQ(LinesOf(result.entries), c.merged);
    EXPECT_EQ(result.readingsAdded, c.readingsAdded);
    EXPECT_EQ(result.wordsAdded, c.wordsAdded);
    EXPECT_EQ(result.duplicatesDropped, c.duplicatesDropped);
    ExpectInReadingOrder(result.entries);
    // The merge for a file gives what a save of the merged list writes, the
    // lines kept as they were and those written anew alike.
    EntryList saved = ListOf(LinesOf(result.entries));
    const TStringListLB expected = BuildSaveList(saved, [](std::string_view) {});
    const MergedSaveLines forSave = MergeForSave(base, pointers);
    std::vector<std::string> expectedLines, forSaveLines;
    for (std::int32_t i = 0; i < expected.count(); ++i)
      expectedLines.emplace_back(expected.line(i));
    for (const std::string_view line : forSave.lines) forSaveLines.emplace_back(line);
    EXPECT_EQ(forSaveLines, expectedLines);
  }
}

TEST(MergeEntries, NamesTheLinesItChangedAndTheBaseLinesTheyReplace) {
  const EntryList base = ListOf({"a\tx", "b\ty", "c\tz\tz"});
  const EntryList other = ListOf({"b\ty", "a\tw", "bb\tv"});
  const MergeResult result = MergeEntries(base, {&other});
  EXPECT_EQ(LinesOf(result.entries),
            (std::vector<std::string>{"a\tx\tw", "b\ty", "bb\tv", "c\tz"}));
  // b gains nothing and stays out; bb is new; c lost its repeat.
  ASSERT_EQ(result.changes.size(), 3u);
  EXPECT_EQ(result.changes[0].index, 0);
  EXPECT_EQ(result.changes[0].baseIndex, 0);
  EXPECT_EQ(result.changes[1].index, 2);
  EXPECT_EQ(result.changes[1].baseIndex, -1);
  EXPECT_EQ(result.changes[2].index, 3);
  EXPECT_EQ(result.changes[2].baseIndex, 2);
}

TEST(MergeEntries, AnUnchangedLineKeepsItsBytes) {
  // A final TAB and an empty field are left as they are when nothing is added.
  const EntryList base = ListOf({"a\tx\t", "b\tx\t\ty"});
  const MergeResult result = MergeEntries(base, {});
  EXPECT_EQ(LinesOf(result.entries), LinesOf(base));
  EXPECT_TRUE(result.changes.empty());
}

TEST(DiffEntries, WhatMineHasAndBaseLacks) {
  struct Case {
    const char* what;
    std::vector<std::string> base, mine, lacking;
  } cases[] = {
      {"a new word of a known reading", {"a\tx"}, {"a\tx\ty"}, {"a\ty"}},
      {"a new reading with its words", {"a\tx"}, {"b\ty\tz"}, {"b\ty\tz"}},
      {"a new reading without words", {"a\tx"}, {"b\t"}, {"b\t"}},
      {"a known reading without words", {"a\tx"}, {"a\t"}, {}},
      {"nothing new", {"a\tx\ty"}, {"a\ty\tx"}, {}},
      {"mine's repeat once", {}, {"a\tx\tx"}, {"a\tx"}},
      {"readings are bytes", {"a\tx"}, {"A\tx"}, {"A\tx"}},
      {"the lines of one reading joined", {"a\tx"}, {"a\ty", "a\ty\tz"}, {"a\ty\tz"}},
      {"mine in order until its last lines",
       {"a\tx"},
       {"a\ty", "c\tq", "b\tr", "a\tz"},
       {"a\ty\tz", "b\tr", "c\tq"}},
      {"readings of several lengths",
       {"ab\tx", "b\ty"},
       {"c\tz", "ab\tx\tw", "abc\t", "b\ty"},
       {"ab\tw", "abc\t", "c\tz"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryList base = ListOf(c.base);
    const EntryList mine = ListOf(c.mine);
    const EntryList lacking = DiffEntries(base, mine);
    EXPECT_EQ(LinesOf(lacking), c.lacking);
    ExpectInReadingOrder(lacking);
    // The diff for a file gives what a save of the list writes.
    EntryList saved = ListOf(LinesOf(lacking));
    const TStringListLB expected = BuildSaveList(saved, nullptr);
    const MergeParts parts = MergeParts::Diff(base, mine);
    std::vector<std::string> expectedLines, partLines;
    for (std::int32_t i = 0; i < expected.count(); ++i)
      expectedLines.emplace_back(expected.line(i));
    for (std::size_t k = 0; k < parts.count(); ++k) {
      parts.lines(k, [&](std::string_view line, bool) { partLines.emplace_back(line); });
    }
    EXPECT_EQ(partLines, expectedLines);
  }
}

// What the diff is for: the user's additions, kept apart, come back whole
// after the base is regenerated.
TEST(DiffEntries, MergedIntoTheBaseGivesBackEveryWordOfMine) {
  const EntryList system = ListOf({"a\tx", "b\ty", "c\tz"});
  const EntryList mine = ListOf({"a\tx\tmy", "b\ty", "d\tnew", "e\t"});
  const EntryList kept = DiffEntries(system, mine);
  const EntryList regenerated = ListOf({"a\tx\tx2", "c\tz"});
  const MergeResult restored = MergeEntries(regenerated, {&kept});
  EXPECT_EQ(LinesOf(restored.entries),
            (std::vector<std::string>{"a\tx\tx2\tmy", "c\tz", "d\tnew", "e\t"}));
}

}  // namespace
}  // namespace yomiku::dictionary
