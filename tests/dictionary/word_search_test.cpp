#include "dictionary/word_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yomiku::dictionary {
namespace {

TEST(FindWordContaining, TheNextEntryWhoseWordsHoldTheText) {
  EntryList list;
  // 漢字 is 8A BF 8E 9A; its middle bytes BF 8E are no character of their own.
  for (const char* line : {"abc\tx", "b\tyy\tabc", "c", "d\t\x8A\xBF\x8E\x9A", "e\t\tabcd"}) {
    list.add(line);
  }
  struct Case {
    const char* what;
    std::int32_t start;
    std::string text;
    std::int32_t index, word;  // -1: none
  } cases[] = {
      {"the reading is not searched", 0, "abc", 1, 1},
      {"the first word that holds it", 0, "y", 1, 0},
      {"from start on", 2, "abc", 4, 1},
      {"an empty field counts as a word", 4, "bcd", 4, 1},
      {"bytes as they are, inside a character", 0, "\xBF\x8E", 3, 0},
      {"none", 0, "zz", -1, -1},
      {"past the end", 5, "abc", -1, -1},
      {"an empty text finds nothing", 0, "", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WordHit> hit = FindWordContaining(list, c.start, c.text);
    EXPECT_EQ(hit ? hit->index : -1, c.index);
    EXPECT_EQ(hit ? hit->word : -1, c.word);
  }
}

}  // namespace
}  // namespace yomiku::dictionary
