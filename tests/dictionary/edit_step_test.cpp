#include "dictionary/edit_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dictionary/add_reading.h"
#include "dictionary/entry_words.h"
#include "dictionary/reading_order.h"
#include "dictionary/save_order.h"
#include "tests/support/entry_lines.h"

namespace yomiku::dictionary {
namespace {

using Lines = std::vector<std::string>;

EntryList ListOf(const Lines& lines) {
  EntryList list;
  for (const std::string& line : lines) list.add(line);
  return list;
}

// The line that adding a word stores: the reading, a TAB and the row's words
// with the new one, joined.
std::string WithWordAdded(std::string_view reading, const EntryList& list, std::int32_t e,
                          std::string word) {
  Lines fields;
  SplitEntry(fields, list.line(e));
  Lines words(fields.begin() + 1, fields.end());
  words.push_back(std::move(word));
  return std::string(reading) + '\t' + JoinWords(words);
}

// Each editing command's step, made and taken back: the lines after it, and
// the exact lines again after the revert, including the cases where what the
// user saw and what the line holds differ.
TEST(EditStep, EachCommandsStepIsTakenBackToTheExactLines) {
  struct Case {
    const char* what;
    Lines lines;
    std::function<EditStep(const EntryList&)> step;
    Lines edited;
  } cases[] = {
      {"add a reading",
       {"a\tx", "c\tz"},
       [](const EntryList& l) { return AddingReading(l, "b"); },
       {"a\tx", "b\t", "c\tz"}},
      {"add a reading to an empty list",
       {},
       [](const EntryList& l) { return AddingReading(l, "b"); },
       {"b\t"}},
      {"add a word",
       {"r\tx"},
       [](const EntryList& l) { return EditStep::Replacing(l, 0, WithWordAdded("r", l, 0, "y")); },
       {"r\tx\ty"}},
      // JoinWords drops the blanks at both ends of the words; the revert
      // brings them back.
      {"add a word beside blank edges",
       {"r\t x\t", "s\ty"},
       [](const EntryList& l) { return EditStep::Replacing(l, 0, WithWordAdded("r", l, 0, "z")); },
       {"r\tx\tz", "s\ty"}},
      {"add a word to a reading without words",
       {"r\t"},
       [](const EntryList& l) { return EditStep::Replacing(l, 0, WithWordAdded("r", l, 0, "w")); },
       {"r\tw"}},
      // The same word twice: the first occurrence changes.
      {"replace a word",
       {"r\tw\tx\tw"},
       [](const EntryList& l) {
         return EditStep::Replacing(l, 0, *ReplaceWord(l.line(0), "w", "v"));
       },
       {"r\tv\tx\tw"}},
      {"replace a word with nothing",
       {"r\tx\tw"},
       [](const EntryList& l) {
         return EditStep::Replacing(l, 0, *ReplaceWord(l.line(0), "w", ""));
       },
       {"r\tx\t"}},
      {"delete the only word",
       {"q\ta", "r\tw"},
       [](const EntryList& l) { return EditStep::Replacing(l, 1, *DeleteWord(l.line(1), "w")); },
       {"q\ta", "r"}},
      {"delete a doubled word",
       {"r\tw\tw"},
       [](const EntryList& l) { return EditStep::Replacing(l, 0, *DeleteWord(l.line(0), "w")); },
       {"r\tw"}},
      {"delete a reading",
       {"a\tx", "b\ty", "c\tz"},
       [](const EntryList& l) { return EditStep::Removing(l, 1); },
       {"a\tx", "c\tz"}},
      {"delete the last reading",
       {"a\tx"},
       [](const EntryList& l) { return EditStep::Removing(l, 0); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryList list = ListOf(c.lines);
    const EditStep step = c.step(list);
    step.apply(list);
    EXPECT_EQ(LinesOf(list), c.edited);
    step.revert(list);
    EXPECT_EQ(LinesOf(list), c.lines);
    step.apply(list);
    EXPECT_EQ(LinesOf(list), c.edited);
  }
}

// A new reading and then a word for it, undone the last first, as a history
// does.
TEST(EditStep, AReadingAndItsWordAreUndoneInTurn) {
  EntryList list = ListOf({"a\tx", "c\tz"});
  const EditStep added = AddingReading(list, "b");
  added.apply(list);
  const EditStep word = EditStep::Replacing(list, 1, WithWordAdded("b", list, 1, "y"));
  word.apply(list);
  EXPECT_EQ(LinesOf(list), (Lines{"a\tx", "b\ty", "c\tz"}));
  word.revert(list);
  EXPECT_EQ(LinesOf(list), (Lines{"a\tx", "b\t", "c\tz"}));
  added.revert(list);
  EXPECT_EQ(LinesOf(list), (Lines{"a\tx", "c\tz"}));
  added.apply(list);
  word.apply(list);
  EXPECT_EQ(LinesOf(list), (Lines{"a\tx", "b\ty", "c\tz"}));
}

// A save gives a reading-only line its TAB; the steps around it still give
// back the lines they changed.
TEST(EditStep, UndoAfterASaveRestoresTheLineTheSaveTouched) {
  EntryList list = ListOf({"q\ta", "r\tw"});
  const EditStep deleted = EditStep::Replacing(list, 1, *DeleteWord(list.line(1), "w"));
  deleted.apply(list);
  (void)BuildSaveList(list, nullptr);
  EXPECT_EQ(LinesOf(list), (Lines{"q\ta", "r\t"}));
  deleted.revert(list);
  EXPECT_EQ(LinesOf(list), (Lines{"q\ta", "r\tw"}));
  deleted.apply(list);
  EXPECT_EQ(LinesOf(list), (Lines{"q\ta", "r"}));
}

// Several changes, each at an index of the list as the ones before left it,
// as a command that changes many lines at once makes them.
TEST(EditStep, ChangesOfOneStepFollowEachOther) {
  EntryList list = ListOf({"a\tx", "c\tz", "d\tw"});
  EditStep step;
  step.insert(1, "b\ty");              // a b c d
  step.replace(2, "c\tz", "c\tz\tv");  // the c that moved to 2
  step.remove(3, "d\tw");              // a b c
  step.insert(0, "\t");                // an empty reading first
  EXPECT_EQ(step.size(), 4u);
  EXPECT_EQ(step.change(1).before, "c\tz");
  EXPECT_EQ(step.change(1).after, "c\tz\tv");
  step.apply(list);
  EXPECT_EQ(LinesOf(list), (Lines{"\t", "a\tx", "b\ty", "c\tz\tv"}));
  step.revert(list);
  EXPECT_EQ(LinesOf(list), (Lines{"a\tx", "c\tz", "d\tw"}));
}

// A step that does not fit the list (a history that went astray) must not
// leave it half changed.
TEST(EditStep, AStepThatFailsPartWayLeavesTheListAsItWas) {
  const Lines lines{"a\tx", "b\ty"};
  EditStep step;
  step.replace(0, "a\tx", "a\tx\tv");
  step.insert(1, "ab\t");
  step.remove(7, "z");
  EntryList list = ListOf(lines);
  EXPECT_THROW(step.apply(list), std::out_of_range);
  EXPECT_EQ(LinesOf(list), lines);

  // Taken back the last first: the last change is undone, the first cannot
  // be, and the last is made again.
  EditStep astray;
  astray.replace(9, "z", "z\tv");
  astray.replace(0, "b\ty", "b");
  EntryList edited = ListOf({"b"});
  EXPECT_THROW(astray.revert(edited), std::out_of_range);
  EXPECT_EQ(LinesOf(edited), Lines{"b"});
}

// A step holds the lines it changed, not a copy of the list: the same edit
// costs the same on a list of three lines and on one of 100,000.
TEST(EditStep, HoldsOnlyTheLinesItChanged) {
  EntryList small = ListOf({"a\tx", "b\tthe word", "c\tz"});
  EntryList large;
  for (int i = 0; i < 100'000; ++i) large.add("b\tthe word");
  const std::string line = "b\tthe word\tand one more of some length";
  const EditStep onSmall = EditStep::Replacing(small, 1, line);
  const EditStep onLarge = EditStep::Replacing(large, 50'000, line);
  EXPECT_EQ(onSmall.memoryBytes(), onLarge.memoryBytes());
  EXPECT_LT(onSmall.memoryBytes(), 200u);
}

}  // namespace
}  // namespace yomiku::dictionary
