#include "dictionary/word_match.h"

#include <gtest/gtest.h>

#include <string>

namespace yomiku::dictionary {
namespace {

TEST(WordHoldingText, MatchesBeginWhereACharacterBegins) {
  struct Case {
    const char* what;
    std::string line;
    std::string text;
    std::int32_t word;  // -1: none
  } cases[] = {
      {"the first word that holds it", "r\tx\tab\tcab", "ab", 1},
      {"the reading is not searched", "ab\tx", "ab", -1},
      {"an empty field counts", "r\t\tab", "ab", 1},
      {"a line without TAB has no words", "ab", "ab", -1},
      {"an empty text finds nothing", "r\tab", "", -1},
      // ア is 83 41, ヂ is 83 61: their second bytes are no letters.
      {"not in a character's second byte", "r\t\x83\x41", "A", -1},
      {"not in a character's second byte, lower case", "r\t\x83\x61", "a", -1},
      {"after a two-byte character",
       "r\t\x83\x41"
       "A",
       "A", 0},
      {"the next word's match is found", "r\t\x83\x41\tA", "A", 1},
      // 漢字 is 8A BF 8E 9A: BF 8E straddles the two characters.
      {"not across two characters", "r\t\x8A\xBF\x8E\x9A", "\xBF\x8E", -1},
      {"a whole character", "r\t\x8A\xBF\x8E\x9A", "\x8E\x9A", 0},
      // 88 9F is 亜; as a word's first two bytes 9F would be a second byte.
      {"one-byte kana stay one byte", "r\t\xB1\x88\x9F", "\x88\x9F", 0},
      {"a lead byte alone at the end", "r\tx\x81", "\x81", 0},
      {"a text longer than the word", "r\tab", "abc", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordHoldingText(c.line, c.text), c.word) << c.what;
  }
}

}  // namespace
}  // namespace yomiku::dictionary
