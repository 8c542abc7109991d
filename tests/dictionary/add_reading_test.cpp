/*
 * Checks AddReading against a plain model: the same lines with the new reading appended and the
 * whole list sorted must come out equal, and the returned index must point at the new line.
 */
#include "dictionary/add_reading.h"

#include <gtest/gtest.h>

#include "tests/support/entry_lines.h"

#include <string>
#include <vector>

namespace yomiku::dictionary {
namespace {

TEST(AddReading, InsertsWhereASortPutsIt) {
  struct Case {
    // Given in sorted order, since only the model list gets sorted below.
    std::vector<std::string> lines;
    std::string reading;
    std::int32_t index;
  } cases[] = {
      {{}, "a", 0},
      {{"a\tx", "b\ty"}, "ab", 1},
      {{"\x82\xA0\x82\xA2\x82\xA4\tx"}, "\x82\xA0\x82\xA2", 0},  // あい before あいう
      {{"a\tx", "b\ty"}, "c", 2},                                // after every line
      {{"a\tx", "b\ty"}, "", 0},                                 // the empty reading first
      {{"a\x01", "a\tx"}, "a", 1},  // a control byte sorts below the TAB
      {{"b\tx", "b\ty"}, "a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reading));
    EntryList inserted, sorted;
    for (const std::string& line : c.lines) {
      inserted.add(line);
      sorted.add(line);
    }
    EXPECT_EQ(AddReading(inserted, c.reading), c.index);
    // The TAB takes part in the order: "a\t" goes after "a\x01" but before "a\tx", hence index 1.
    sorted.add(c.reading + "\t");
    sorted.sort();
    EXPECT_EQ(LinesOf(inserted), LinesOf(sorted));
    EXPECT_EQ(inserted.line(c.index), c.reading + "\t");
  }
}

}  // namespace
}  // namespace yomiku::dictionary
