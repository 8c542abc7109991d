#include "dictionary/cmigemo_check.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"

namespace yomiku::dictionary {
namespace {

using namespace std::string_literals;
using Found = std::tuple<std::int64_t, Problem, std::string>;

std::vector<Found> ProblemsOf(std::string_view bytes) {
  std::vector<Found> found;
  const std::int64_t count = CheckDictionaryFile(
      bytes, [&](std::int64_t line, Problem problem, std::string_view detail, const CharTable&) {
        found.emplace_back(line, problem, std::string(detail));
      });
  EXPECT_EQ(count, static_cast<std::int64_t>(found.size()));
  return found;
}

// Each case was run through cmigemo -d FILE -w READING to see what it makes
// of it; DescribeProblem says that in the message.
TEST(CheckDictionaryFile, EachProblemAtItsLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Found> found;
  } cases[] = {
      {"a clean file", "a\tx\ty\nb\tz\n", {}},
      {"an empty line is skipped by cmigemo too", "a\tx\n\nb\tz\n", {}},
      {"no TAB before another line", "a\nb\tz\n", {{1, Problem::NoTab, ""}}},
      {"no TAB, then an empty line, then a line", "a\n\nb\tz\n", {{1, Problem::NoTab, ""}}},
      {"no TAB on the last line", "a\tx\nb\n", {{2, Problem::NoWords, ""}}},
      {"a reading and its TAB", "a\t\n", {{1, Problem::NoWords, ""}}},
      {"two TABs", "a\tx\t\ty\n", {{1, Problem::EmptyWord, ""}}},
      {"a TAB at the end", "a\tx\t\n", {{1, Problem::EmptyWord, ""}}},
      {"a word three times, told once", "a\tx\ty\tx\tx\n", {{1, Problem::RepeatedWord, "x"}}},
      {"a blank before a reading", " a\tx\n", {{1, Problem::BlankEdgedReading, " a"}}},
      {"a full-width blank after a word",
       "a\tx\x81\x40\n",
       {{1, Problem::BlankEdgedWord, "x\x81\x40"}}},
      {"capitals in a reading", "aB\tx\n", {{1, Problem::CapitalInReading, "aB"}}},
      {"capitals in a word are fine", "a\tX\n", {}},
      // ア is 83 41: its second byte is "A".
      {"a katakana's second byte is no capital", "\x83\x41\tx\n", {}},
      {"a comment", "a\tx\n;b\ty\n", {{2, Problem::CommentLine, ""}}},
      {"a byte that is not Shift_JIS", "a\tx\x80\n", {{1, Problem::InvalidBytes, "Shift_JIS"}}},
      {"a lead byte without its second", "a\tx\x82\n", {{1, Problem::InvalidBytes, "Shift_JIS"}}},
      {"a NUL", "a\tx\0y\nb\tz\n"s, {{1, Problem::NulByte, ""}}},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "a\tx\n",
       {{1, Problem::ByteOrderMark, ""}}},
      {"CR LF, told once", "a\tx\r\nb\ty\r\n", {{1, Problem::CrLfBreaks, ""}}},
      {"CR, told once", "a\tx\rb\ty\r", {{1, Problem::CrBreaks, ""}}},
      {"lines counted as the file has them",
       "a\tx\r\nb\rc\ty\nd",
       {{1, Problem::CrLfBreaks, ""},
        {2, Problem::CrBreaks, ""},
        {2, Problem::NoTab, ""},
        {4, Problem::NoWords, ""}}},
      {"several problems of one line in order",
       " A\tx\tx\t\n",
       {{1, Problem::BlankEdgedReading, " A"},
        {1, Problem::CapitalInReading, " A"},
        {1, Problem::RepeatedWord, "x"},
        {1, Problem::EmptyWord, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProblemsOf(c.bytes), c.found);
  }
}

TEST(CheckDictionaryFile, BytesAreJudgedInTheFilesOwnCode) {
  // あいう and 漢字 in EUC-JP; the FA of 字 tells it from Shift_JIS.
  const std::string aiu = "\xA4\xA2\xA4\xA4\xA4\xA6";
  const std::string euc = aiu + "\t\xB4\xC1\xBB\xFA\n" + aiu + aiu + "\t" + aiu + "\n";
  ASSERT_EQ(jconvert::DetectCharCode(euc), jconvert::ccEuc);
  EXPECT_EQ(ProblemsOf(euc), std::vector<Found>{});
  // A lead byte whose second byte is an ASCII letter.
  EXPECT_EQ(ProblemsOf(euc + aiu + "\t\xA4x\n"),
            (std::vector<Found>{{3, Problem::InvalidBytes, "EUC-JP"}}));

  // JIS keeps its mode from line to line.
  const std::string jis = jconvert::SjisToJis("\x82\xA0\t\x88\xA4\n\x82\xA2\t\x88\xA4\n");
  ASSERT_EQ(jconvert::DetectCharCode(jis), jconvert::ccJis);
  EXPECT_EQ(ProblemsOf(jis), std::vector<Found>{});
  EXPECT_EQ(ProblemsOf(jis + "\x1B$B\x30\n"),
            (std::vector<Found>{{3, Problem::InvalidBytes, "JIS"}, {3, Problem::NoWords, ""}}));
  // Half-width katakana after ESC ( I (nkf -j -x) and between SO and SI are
  // sound; a byte past them in that mode is not.
  EXPECT_EQ(ProblemsOf("aiu\t\x1B(I123\x1B(B\n\x1B$B0!\x1B(B\t\x0E"
                       "12\x0F\n"),
            std::vector<Found>{});
  EXPECT_EQ(ProblemsOf("a\t\x1B$(D0!\x1B(B\n"), std::vector<Found>{});  // JIS X 0212
  EXPECT_EQ(ProblemsOf("aiu\t\x1B(I1`\x1B(B\n"),
            (std::vector<Found>{{1, Problem::InvalidBytes, "JIS"}}));
}

// A large file is converted a piece at a time: line numbers, the CR LF told
// once, the characters beyond Shift_JIS and whether a line is followed must
// come out as for one piece.
TEST(CheckDictionaryFile, LargeFileReadsAsOnePiece) {
  // 800 KB of clean lines; 語 in EUC-JP and UTF-8, and an emoji (beyond
  // Shift_JIS) repeated on a line far into the file.
  const auto build = [](std::string_view word, std::string_view emoji) {
    std::string text;
    for (int i = 0; i < 40000; ++i) {
      text += "r" + std::to_string(i) + "\t" + std::string(word) + "\t" + std::string(emoji) + "\n";
      if (i == 30000) text += "A\t" + std::string(emoji) + "\t" + std::string(emoji) + "\r\n";
    }
    return text + "last\n\n\n";
  };
  const std::string utf8Emoji = "\xF0\x9F\x98\x80";
  for (const auto& [code, bytes] : {std::pair{"EUC-JP", build("\xB8\xEC", "x")},
                                    std::pair{"UTF-8", build("\xE8\xAA\x9E", utf8Emoji)}}) {
    SCOPED_TRACE(code);
    std::vector<Found> found;
    std::string repeated;
    CheckDictionaryFile(bytes, [&](std::int64_t line, Problem problem, std::string_view detail,
                                   const CharTable& table) {
      found.emplace_back(line, problem, std::string(detail));
      if (problem == Problem::RepeatedWord) {
        repeated = SjisToUtf8Text(detail, table, Utf8For::Screen).bytes;
      }
    });
    const std::string word = code == std::string("UTF-8") ? utf8Emoji : "x";
    EXPECT_EQ(found.size(), 4u);
    if (found.size() != 4u) continue;
    EXPECT_EQ(found[0], (Found{30002, Problem::CrLfBreaks, ""}));
    EXPECT_EQ(found[1], (Found{30002, Problem::CapitalInReading, "A"}));
    EXPECT_EQ(std::get<1>(found[2]), Problem::RepeatedWord);
    EXPECT_EQ(repeated, word);
    // The last line is followed by empty lines only.
    EXPECT_EQ(found[3], (Found{40002, Problem::NoWords, ""}));
  }
}

TEST(DescribeProblem, SaysWhatIsWrongAndNamesTheWord) {
  const std::string message = DescribeProblem(Problem::RepeatedWord, "xyz");
  EXPECT_NE(message.find("[xyz]"), std::string::npos);
  EXPECT_NE(message.find("cmigemo"), std::string::npos);
  for (int p = 0; p <= static_cast<int>(Problem::CrBreaks); ++p) {
    EXPECT_NE(DescribeProblem(static_cast<Problem>(p), "w").find("cmigemo"), std::string::npos)
        << p;
  }
}

TEST(FindNextProblem, TheFirstEntryFromStartWithItsFirstProblem) {
  EntryList list;
  for (const char* line : {"a\tx", "b", "c\ty\ty", "d\tz", " e\tw\tw"}) list.add(line);
  const auto at = [&](std::int32_t start) {
    const std::optional<EntryProblem> found = FindNextProblem(list, start);
    return found ? std::make_tuple(found->index, found->problem, found->detail)
                 : std::make_tuple(-1, Problem::NoTab, std::string("none"));
  };
  // A line of the list without TAB is a reading without words: the save
  // gives it its TAB.
  EXPECT_EQ(at(0), std::make_tuple(1, Problem::NoWords, std::string()));
  EXPECT_EQ(at(2), std::make_tuple(2, Problem::RepeatedWord, std::string("y")));
  EXPECT_EQ(at(3), std::make_tuple(4, Problem::BlankEdgedReading, std::string(" e")));
  EXPECT_EQ(at(5), std::make_tuple(-1, Problem::NoTab, std::string("none")));
}

TEST(WordOfProblem, TheWordToMendOrNone) {
  using Words = std::vector<std::string>;
  const struct {
    Words words;
    Problem problem;
    std::string detail;
    std::int32_t word;
  } cases[] = {
      {{"x", "y", "x", "x"}, Problem::RepeatedWord, "x", 2},  // its second place
      {{"x", " y", "y"}, Problem::BlankEdgedWord, " y", 1},
      {{"x", "", "y", ""}, Problem::EmptyWord, "", 1},
      {{"x", "y"}, Problem::EmptyWord, "", -1},  // a TAB at the end gives no word
      {{"x"}, Problem::RepeatedWord, "x", -1},   // the list was edited since
      {{"x", "X"}, Problem::CapitalInReading, "X", -1},
      {{" a"}, Problem::BlankEdgedReading, " a", -1},
      {{}, Problem::NoWords, "", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordOfProblem(c.words, c.problem, c.detail), c.word)
        << DescribeProblem(c.problem, c.detail);
  }
}

}  // namespace
}  // namespace yomiku::dictionary
