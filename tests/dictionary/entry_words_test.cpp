#include "dictionary/entry_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace yomiku::dictionary {
namespace {

using Line = std::optional<std::string>;

TEST(EntryWords, ChangeExactlyTheFirstMatchingWordField) {
  struct Case {
    std::string line, word;
    Line replaced;  // word replaced by "y"
    Line deleted;
  } cases[] = {
      {"r\tx\tw", "w", "r\tx\ty", "r\tx"},  // the last word
      {"r\tx\tw", "x", "r\ty\tw", "r\tw"},  // a middle one
      {"r\tw", "w", "r\ty", "r"},           // the only word leaves the reading alone
      {"r\tw\tw", "w", "r\ty\tw", "r\tw"},  // the first of two equal words
      {"r\t\tw", "", "r\ty\tw", "r\tw"},    // an empty word inside
      {"r\t", "", "r\ty", "r"},             // the empty word after a final TAB
      {"r\tbc\tb", "b", "r\tbc\ty", "r\tbc"},
      {"r\tAbc", "abc", std::nullopt, std::nullopt},  // byte for byte
      {"w\tx", "w", std::nullopt, std::nullopt},      // the reading is no word
      {"r", "r", std::nullopt, std::nullopt},
      // The row kept "b " while the line lost its blank through JoinWords;
      // cutting len+1 bytes off the end would take "a" with it.
      {"r\ta\tb", "b ", std::nullopt, std::nullopt},
      {"r\tab\tx", "b", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line) + " / " + testing::PrintToString(c.word));
    EXPECT_EQ(ReplaceWord(c.line, c.word, "y"), c.replaced);
    EXPECT_EQ(DeleteWord(c.line, c.word), c.deleted);
  }
}

TEST(EntryWords, ReplacementMayBeEmptyLongerOrBlankEdged) {
  EXPECT_EQ(ReplaceWord("r\tx\tw", "x", ""), "r\t\tw");
  EXPECT_EQ(ReplaceWord("r\tx\tw", "w", ""), "r\tx\t");
  EXPECT_EQ(ReplaceWord("r\tx\tw", "x", " longer\x81\x40"), "r\t longer\x81\x40\tw");
}

// What ends a field or a line of an entry cannot be part of a reading or a
// word: stored, it would split the entry when the file is saved and loaded.
TEST(EntryWords, FieldBreaksAreTabLineBreaksAndNul) {
  const struct {
    std::string text;
    bool breaks;
  } cases[] = {
      {"", false},
      {"abc", false},
      {"a b\x81\x40", false},
      {"\x01\x1F\x7F", false},  // other control bytes split nothing
      {"a\tb", true},
      {"a\nb", true},
      {"a\rb", true},
      {std::string("a\0b", 3), true},
      {"\x83\x09", true},  // no Shift_JIS character has a byte below 0x40 in it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldsFieldBreak(c.text), c.breaks) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace yomiku::dictionary
