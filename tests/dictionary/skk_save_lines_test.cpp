#include "dictionary/skk_save_lines.h"

#include <gtest/gtest.h>

#include "dictionary/read_entries.h"
#include "dictionary/save_order.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::dictionary {
namespace {

// Shift_JIS: あい 愛
#define AI "\x82\xA0\x82\xA2"
#define LOVE "\x88\xA4"

// What a save of the joined entry list writes, line by line.
std::vector<std::string> SavedLines(std::string_view text) {
  EntryList list = EntriesOfSkk(text);
  const TStringListLB save = BuildSaveList(list, [](std::string_view) {});
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < save.count(); ++i) lines.emplace_back(save.line(i));
  return lines;
}

std::vector<std::string> LinesOf(const SkkSaveLines& made) {
  const std::vector<std::string_view> lines = made.lines();
  return {lines.begin(), lines.end()};
}

// Each case on one thread and on several, where the lines are cut into
// shares and sorted in parts: the same lines as a save of the joined list.
TEST(SkkTextToSaveLines, TheLinesASaveOfTheJoinedEntriesWrites) {
  using namespace std::string_literals;
  const std::string a300(300, 'a');
  const std::string a256(256, 'a');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"an okurigana key joins its reading, each word once, the longest reading first",
       ";; okuri-ari entries.\n" AI "s /" LOVE "/\n;; okuri-nasi entries.\nb /y/\n" AI " /x/" LOVE
       "/\n",
       {AI "\t" LOVE "\tx", "b\ty"}},
      {"a reading on three lines, its words in the file's order",
       "z /1/2/\nq /0/\nz /2/3/\nz /1/4/\n",
       {"q\t0", "z\t1\t2\t3\t4"}},
      {"a word twice in a line, also past the eighth word",
       "k /a/b/a/\nm /1/2/3/4/5/6/7/8/9/1/\n",
       {"k\ta\tb", "m\t1\t2\t3\t4\t5\t6\t7\t8\t9"}},
      {"readings that differ only past their seventh byte",
       "aaaaaaab /x/\naaaaaaaa /y/\naaaaaaab /z/\n",
       {"aaaaaaaa\ty", "aaaaaaab\tx\tz"}},
      {"readings of 255 bytes and more, the longest first whatever their bytes",
       std::string(254, 'c') + " /4/\n" + a256 + " /2/\n" + std::string(255, 'b') + " /3/\n" +
           a300 + " /1/\n" + a300.substr(1) + "b /0/\n" + std::string(301, 'b') + " /5/\n",
       {std::string(301, 'b') + "\t5", a300 + "\t1", a300.substr(1) + "b\t0", a256 + "\t2",
        std::string(255, 'b') + "\t3", std::string(254, 'c') + "\t4"}},
      {"CR LF and CR line breaks; a NUL ends the text",
       "a /x/\r\nb /y/\rc /z/\n\0d /w/\n"s,
       {"a\tx", "b\ty", "c\tz"}},
      {"comments only", ";; okuri-ari entries.\n;; okuri-nasi entries.\n", {}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SavedLines(c.text), c.lines);
    for (const unsigned threads : {1u, 2u, 4u}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(LinesOf(SkkTextToSaveLines(c.text, threads)), c.lines);
    }
  }
}

// A large text on the threads it is worth: readings in their order and
// against it (as SKK's two halves come) and in neither, readings that come
// back in every share, many readings of one 7-byte start (which the sort's
// keys do not tell apart), lines with a word twice, and both line breaks.
TEST(SkkTextToSaveLines, ALargeTextGivesWhatASaveOfItsJoinedEntriesGives) {
  std::string text = ";; okuri-ari entries.\n";
  for (int i = 0; i < 150000; ++i) {
    std::string reading = "k" + std::to_string(i % 100 == 0 ? 0 : i);
    if (i % 3 == 1) reading = "abcdefg" + std::to_string(i % 7000);
    if (i < 60000) reading = (i < 30000 ? "r" : "s") + std::to_string(i < 30000 ? 99999 - i : i);
    std::string words = "/w" + std::to_string(i) + "/;c/";
    if (i % 5 == 0) words += "w" + std::to_string(i) + "/";
    text += reading + " " + words + (i % 4 == 0 ? "\r\n" : "\n");
  }
  ASSERT_GT(text.size(), 2'000'000u);
  EXPECT_EQ(LinesOf(SkkTextToSaveLines(text)), SavedLines(text));
}

}  // namespace
}  // namespace yomiku::dictionary
