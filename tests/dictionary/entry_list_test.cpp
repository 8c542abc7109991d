#include "dictionary/entry_list.h"

#include <gtest/gtest.h>

#include "tests/support/entry_lines.h"

#include <random>
#include <string>
#include <vector>

namespace yomiku::dictionary {
namespace {

TEST(EntryListSetText, SplitsAtEveryLineEnd) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\tx", {"a\tx"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"a\r\n", {"a"}},            // no empty last line
      {"\n", {""}},
      {"\n\n\n", {"", "", ""}},
      {"a\r", {"a"}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},  // the first NUL ends the text
      {std::string("\0a", 2), {}},
  };
  for (const Case& c : cases) {
    EntryList list;
    list.add("old");
    list.setText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines);
  }
}

// Short lines with every kind of line end, about size bytes of them.
std::string ShortLines(std::size_t size, std::uint32_t seed) {
  const char* const ends[] = {"\n", "\r", "\r\n", "\n\r", "\r\r\n", "\n\n"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    text.append(random() % 6, static_cast<char>('a' + random() % 26));
    text += ends[random() % std::size(ends)];
  }
  return text;
}

// The lines of text split one at a time, as the rule says.
std::vector<std::string> OneLineAtATime(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\n' && text[k] != '\r') continue;
    lines.push_back(text.substr(start, k - start));
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A text of several MiB is split on several threads, each from a line start
// it finds itself; short lines with every kind of line end put a share's
// edge next to each of them, a CR LF included, whatever the thread count.
TEST(EntryListSetText, LargeTextSplitsAsOneLineAtATime) {
  for (const std::size_t target : {std::size_t{3} << 20, (std::size_t{7} << 20) + 5}) {
    std::string text = ShortLines(target, 11);
    if (target % 2 == 1) text += "last line without an end";
    EntryList list;
    list.setText(text);
    ASSERT_EQ(LinesOf(list), OneLineAtATime(text));
  }
}

// The threads that count the line ends find the first NUL too: wherever it
// stands (the first byte, within a block of sixteen, in a later share, in
// the bytes after the last whole block), the text ends there, and a later
// NUL in an earlier-finished share does not move the end.
TEST(EntryListAdoptText, LargeTextEndsAtItsFirstNul) {
  const std::string lines = ShortLines(std::size_t{3} << 20, 12);
  const std::size_t size = lines.size();
  const std::vector<std::vector<std::size_t>> nuls = {
      {0}, {17}, {size / 2 + 5}, {size - 3}, {size - 1}, {size / 3, 2 * size / 3}};
  for (const std::vector<std::size_t>& at : nuls) {
    std::string text = lines;
    for (const std::size_t k : at) text[k] = '\0';
    EntryList list;
    list.adoptText(std::string(text));
    ASSERT_EQ(LinesOf(list), OneLineAtATime(text.substr(0, at.front()))) << "NUL at " << at.front();
  }
}

TEST(EntryList, EditsKeepEveryOtherLine) {
  EntryList list;
  list.setText("b\ty\na\tx\nc\tz");
  list.put(0, "b\ty\tlonger than before");
  list.put(1, "a");
  list.add("d");
  list.insert(0, "0");
  list.remove(2);
  EXPECT_EQ(LinesOf(list),
            (std::vector<std::string>{"0", "b\ty\tlonger than before", "c\tz", "d"}));
  list.sort();
  EXPECT_EQ(LinesOf(list),
            (std::vector<std::string>{"0", "b\ty\tlonger than before", "c\tz", "d"}));
}

TEST(EntryList, PutOfItsOwnLineSurvivesGrowth) {
  EntryList list;
  list.add("first line");
  for (int i = 0; i < 2000; ++i) {
    // The view points into the list's own storage, which the put may move.
    list.put(0, list.line(0));
    list.add(list.line(0));
  }
  for (std::int32_t i = 0; i < list.count(); ++i) ASSERT_EQ(list.line(i), "first line");
}

TEST(EntryList, ManyRewritesDoNotGrowWithoutBound) {
  EntryList list;
  list.setText(std::string(1000, 'x'));
  for (int i = 0; i < 20000; ++i) list.put(0, std::string(1000 + (i % 2), 'y'));
  EXPECT_LT(list.memoryBytes(), 8u << 20);
  EXPECT_EQ(list.line(0), std::string(1000 + (19999 % 2), 'y'));
}

TEST(EntryList, SortGivesReadingOrder) {
  EntryList list;
  list.setText("b\ty\n\na\tz\nab\tx\n\ta\nabc\ty\na");
  list.sort();
  EXPECT_EQ(LinesOf(list),
            (std::vector<std::string>{"", "\ta", "a", "a\tz", "ab\tx", "abc\ty", "b\ty"}));
}

TEST(EntryList, OutOfRangeIndexThrowsInsteadOfCorrupting) {
  EntryList list;
  list.add("a");
  EXPECT_THROW(list.line(1), std::out_of_range);
  EXPECT_THROW(list.line(-1), std::out_of_range);
  EXPECT_THROW(list.put(1, "x"), std::out_of_range);
  EXPECT_THROW(list.remove(5), std::out_of_range);
  EXPECT_THROW(list.insert(3, "x"), std::out_of_range);
  EXPECT_EQ(LinesOf(list), std::vector<std::string>{"a"});
}

// Every change marks the list, so that no command can change the dictionary
// and leave it looking saved; a change that throws changed nothing and marks
// nothing.
TEST(EntryList, EveryChangeMarksItModified) {
  struct Case {
    const char* what;
    void (*change)(EntryList&);
    bool marks;
  } cases[] = {
      {"put", [](EntryList& l) { l.put(0, "b"); }, true},
      {"put longer", [](EntryList& l) { l.put(0, "a longer line than before"); }, true},
      {"add", [](EntryList& l) { l.add("c"); }, true},
      {"insert", [](EntryList& l) { l.insert(1, "c"); }, true},
      {"remove", [](EntryList& l) { l.remove(0); }, true},
      {"clear", [](EntryList& l) { l.clear(); }, true},
      {"setText", [](EntryList& l) { l.setText("x\ny"); }, true},
      {"sort", [](EntryList& l) { l.sort(); }, true},
      {"line", [](EntryList& l) { (void)l.line(1); }, false},
      {"put out of range", [](EntryList& l) { EXPECT_ANY_THROW(l.put(9, "x")); }, false},
      {"remove out of range", [](EntryList& l) { EXPECT_ANY_THROW(l.remove(-1)); }, false},
      {"insert out of range", [](EntryList& l) { EXPECT_ANY_THROW(l.insert(3, "x")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryList list;
    list.setText("b\na");
    EXPECT_TRUE(list.modified());
    list.setModified(false);
    c.change(list);
    EXPECT_EQ(list.modified(), c.marks);
  }
}

}  // namespace
}  // namespace yomiku::dictionary
