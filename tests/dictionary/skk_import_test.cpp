#include "dictionary/skk_import.h"

#include <gtest/gtest.h>

#include "tests/support/entry_lines.h"

#include "dictionary/merge_entries.h"
#include "dictionary/read_entries.h"

#include <optional>
#include <string>

namespace yomiku::dictionary {
namespace {

// Shift_JIS: かんじ 漢字 幹事 あい 愛 ヂ(83 61, its second byte is "a")
// ア(83 41, its second byte is "A")
#define KANJI_READING "\x82\xA9\x82\xF1\x82\xB6"
#define KANJI "\x8A\xBF\x8E\x9A"
#define KANJI2 "\x8A\xB2\x8E\x96"
#define AI "\x82\xA0\x82\xA2"
#define LOVE "\x88\xA4"
#define DI "\x83\x61"
#define KA_A "\x83\x41"

TEST(SkkLineToEntry, TheRulesOfSkk2migemoAndOptimizeDict) {
  struct Case {
    const char* what;
    std::string line;
    std::optional<std::string> entry;
  } cases[] = {
      {"candidates in order", KANJI_READING " /" KANJI "/" KANJI2 "/",
       KANJI_READING "\t" KANJI "\t" KANJI2},
      {"a comment", ";; okuri-ari entries.", std::nullopt},
      {"an okurigana letter goes", AI "s /" LOVE "/", AI "\t" LOVE},
      {"an ASCII key keeps its last letter", "abc /ABC/", "abc\tABC"},
      {"capitals lowered", "ABC /x/", "abc\tx"},
      {"a second byte 'a' is no okurigana", DI " /x/", DI "\tx"},
      {"a second byte 'A' is no capital", KA_A " /x/", KA_A "\tx"},
      {"a prefix", ">" AI " /x/", std::nullopt},
      {"a suffix", AI "< /x/", std::nullopt},
      {"an abbreviation", "?" AI " /x/", std::nullopt},
      {"ends in ?", AI "? /x/", std::nullopt},
      {"ends in >", AI "> /x/", std::nullopt},
      {"an annotation goes", AI " /" LOVE ";love/x;y;z/", AI "\t" LOVE "\tx"},
      {"a lisp candidate goes", AI " /(concat \"x\")/" LOVE "/", AI "\t" LOVE},
      {"a bracket alone is a word", AI " /(/(1)/", AI "\t(\t(1)"},
      {"# candidates of a # key go", "#" AI " /#1" LOVE "/" LOVE "/", "#" AI "\t" LOVE},
      {"a # word of a plain key stays", AI " /#/", AI "\t#"},
      {"empty candidates go", AI " /x//y/", AI "\tx\ty"},
      {"an annotation alone leaves nothing", AI " /;note/", std::nullopt},
      {"no candidate", AI " //", std::nullopt},
      {"spaces after the key", AI "   /x/", AI "\tx"},
      {"no space", AI "/x/", std::nullopt},
      {"a space first", " " AI " /x/", std::nullopt},
      {"an empty line", "", std::nullopt},
      {"a TAB in a candidate splits it", AI " /x\ty/\t/", AI "\tx\ty"},
      {"a TAB in the key", "a\tb /x/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SkkLineToEntry(c.line), c.entry);
  }
}

TEST(SkkTextToEntries, OneLinePerSkkLineInFileOrderWhateverTheLineBreaks) {
  using namespace std::string_literals;
  const EntryList entries = SkkTextToEntries(";; okuri-ari entries.\r\n" AI "s /" LOVE
                                             "/\r\n;; okuri-nasi entries.\r\nb /y/\n" AI
                                             " /x/\rab\x00"
                                             "cd /z/\n"s);
  // The first NUL ends the text, as a load has it.
  EXPECT_EQ(LinesOf(entries), (std::vector<std::string>{AI "\t" LOVE, "b\ty", AI "\tx"}));
}

// A large text is read in shares on several threads and its sorted lines
// are joined on several threads: every line once, in the file's order,
// whatever share it falls in and whichever line break ends it, and the lines
// of one reading joined across shares. Half the lines have readings of one
// eight-byte start (k5555555, k5555555a, ...), which lie in the middle of the
// sorted lines where the join cuts them: no reading may be cut in two.
TEST(EntriesOfSkk, ALargeTextReadInSharesGivesWhatItsLinesGive) {
  std::string text = ";; okuri-ari entries.\n";
  for (int i = 0; i < 120000; ++i) {
    // A reading of every hundredth line comes back in every share.
    const std::string reading = i % 2 == 1 ? "k5555555" + std::string(i % 4 == 1 ? "" : "a")
                                           : "k" + std::to_string(i % 100 == 0 ? 0 : i);
    text += reading + " /w" + std::to_string(i) + "/;c/" + (i % 3 == 0 ? "\r\n" : "\n");
  }
  ASSERT_GT(text.size(), 2'000'000u);
  EntryList lines;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\r\n");
    if (const std::optional<std::string> entry = SkkLineToEntry(rest.substr(0, end))) {
      lines.add(*entry);
    }
    rest.remove_prefix(std::min(rest.size(), rest.find('\n', end) + 1));
  }
  EXPECT_EQ(LinesOf(EntriesOfSkk(text)), LinesOf(MergeEntries(EntryList{}, {&lines}).entries));
  EXPECT_EQ(LinesOf(SkkTextToEntries(text)), LinesOf(lines));
}

TEST(LooksLikeSkk, TheOkuriAriLineOrTheFirstEntry) {
  struct Case {
    std::string text;
    bool skk;
  } cases[] = {
      {";; -*- coding: euc-jp -*-\n;; okuri-ari entries.\n", true},
      {";; a comment\n\n" AI " /" LOVE "/\n", true},
      {AI "\t" LOVE "\n", false},
      {AI " /" LOVE "/\t\n", false},  // a TAB: a migemo-dict reading
      {"a /b", false},
      {"", false},
      {";; only comments\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(LooksLikeSkk(c.text), c.skk);
  }
}

}  // namespace
}  // namespace yomiku::dictionary
