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

// The search looks through the bytes the lines lie in at once and maps what
// it finds back to the lines: places that span two lines, lie in a reading,
// lie in a line the list no longer holds, or come in another order than the
// list's must all be told apart.
TEST(FindWordContaining, PlacesInTheListsBytesMapBackToItsLines) {
  EntryList list;
  // add() puts the lines one after another with nothing between them.
  for (const char* line : {"k\tzab", "ab\tq", "bab\tx", "m\tabab", "z\tgone"}) list.add(line);
  // The last line now lies at the end of the bytes, the old one stays there
  // unused; "first" is put where "k" was and so lies after every other.
  list.put(4, "o\tnone");
  list.put(0, "first\ty\tbab");
  struct Case {
    const char* what;
    std::int32_t start;
    std::string text;
    std::int32_t index, word;
  } cases[] = {
      {"list order, not the order of the bytes", 0, "bab", 0, 1},
      {"spanning two lines, or in a reading, is no hit", 1, "bab", 3, 0},
      {"a line the list no longer holds is not searched", 1, "gone", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WordHit> hit = FindWordContaining(list, c.start, c.text);
    EXPECT_EQ(hit ? hit->index : -1, c.index);
    EXPECT_EQ(hit ? hit->word : -1, c.word);
  }

  // So many places that the search goes line by line: the first in list
  // order still wins.
  EntryList many;
  for (int i = 0; i < 600; ++i) many.add("r" + std::to_string(i) + "\tw\tqq");
  many.put(0, "a\tqq");
  const std::optional<WordHit> hit = FindWordContaining(many, 0, "qq");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->index, 0);
  EXPECT_EQ(hit->word, 0);
  const std::optional<WordHit> later = FindWordContaining(many, 599, "qq");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->index, 599);
  EXPECT_EQ(later->word, 1);
}

}  // namespace
}  // namespace yomiku::dictionary
