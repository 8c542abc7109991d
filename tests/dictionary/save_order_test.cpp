// The order a save writes, the TAB of reading-only lines, the backup name,
// and a dictionary in save order coming back byte for byte.
#include "dictionary/save_order.h"

#include <gtest/gtest.h>

#include "tests/support/entry_lines.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "tests/jconvert/hex.h"
#include "tests/support/line_breaks.h"
#include "tests/support/memory_sink.h"

namespace yomiku::dictionary {
namespace {

using namespace yomiku::literals;
using namespace yomiku::jconvert;
using Lines = std::vector<std::string>;
using yomiku::test::MemorySink;

EntryList listOf(const Lines& lines) {
  EntryList list;
  for (const auto& line : lines) list.add(line);
  return list;
}

Lines linesOf(const TStringListLB& list) {
  Lines out;
  for (std::int32_t i = 0; i < list.count(); ++i) out.emplace_back(list.line(i));
  return out;
}

TEST(BuildSaveList, LongestReadingFirstEachGroupInListOrder) {
  const std::string kana2(u8"あい"_sjis);  // four bytes
  const std::string longReading(300, 'r');
  struct Case {
    Lines in, out, listAfter;
  } cases[] = {
      {{"a\tx", "abc\ty", "ab\tz", "b\tw"}, {"abc\ty", "ab\tz", "a\tx", "b\tw"}, {}},
      {{"abc\tx", kana2 + "\ty"}, {kana2 + "\ty", "abc\tx"}, {}},
      {{"a", "bc\tx"}, {"bc\tx", "a\t"}, {"a\t", "bc\tx"}},
      {{"\tw", "a\tx", "\tv"}, {"a\tx", "\tw", "\tv"}, {}},
      // Duplicates are kept, in their order; a long reading grows the buckets.
      {{"b\t2", "a\t1", "b\t2", longReading},
       {longReading + "\t", "b\t2", "a\t1", "b\t2"},
       {"b\t2", "a\t1", "b\t2", longReading + "\t"}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    EntryList list = listOf(c.in);
    int messages = 0;
    const TStringListLB out = BuildSaveList(list, [&](std::string_view) { ++messages; });
    EXPECT_EQ(linesOf(out), c.out);
    EXPECT_EQ(LinesOf(list), c.listAfter.empty() ? c.in : c.listAfter);
    EXPECT_EQ(messages, 0);
  }
}

// A long list is grouped on several threads, each its own share: the groups
// keep list order across the shares, with empty lines and lines without a
// TAB anywhere, and with a reading too long for a table on each thread.
TEST(BuildSaveList, LongListGroupsAsAStableSortByReadingLength) {
  std::mt19937 random(5);
  for (const std::size_t longest : {std::size_t{20}, std::size_t{5000}}) {
    Lines in;
    for (int i = 0; i < 200'000; ++i) {
      const std::size_t length = random() % 7 == 0 ? random() % longest : random() % 12;
      std::string line(length, static_cast<char>('a' + random() % 3));
      if (random() % 50 != 0) line += "\t" + std::to_string(i);
      in.push_back(line);
    }
    Lines listAfter, expected;
    int empties = 0;
    for (const std::string& line : in) {
      listAfter.push_back(line.empty() || line.find('\t') != std::string::npos ? line
                                                                               : line + "\t");
      if (line.empty())
        ++empties;
      else
        expected.push_back(listAfter.back());
    }
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const std::string& a, const std::string& b) { return a.find('\t') > b.find('\t'); });
    EntryList list = listOf(in);
    int messages = 0;
    const TStringListLB out = BuildSaveList(list, [&](std::string_view) { ++messages; });
    ASSERT_TRUE(linesOf(out) == expected) << longest;
    ASSERT_TRUE(LinesOf(list) == listAfter) << longest;
    EXPECT_EQ(messages, empties);
  }
}

TEST(BuildSaveList, EmptyLinesAreSkippedWithAMessageEachAndStayInTheList) {
  EntryList list = listOf({"", "a", "", "\tw"});
  std::vector<std::string> log;
  const TStringListLB out =
      BuildSaveList(list, [&](std::string_view text) { log.emplace_back(text); });
  EXPECT_EQ(linesOf(out), (Lines{"a\t", "\tw"}));
  EXPECT_EQ(LinesOf(list), (Lines{"", "a\t", "", "\tw"}));
  const std::string message(u8"空列が登録されていますが無視します"_sjis);
  EXPECT_EQ(log, (Lines{message, message}));
}

TEST(BackupFileName, ReplacesTheExtensionOfTheLastComponent) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"migemo-dict", "migemo-dict.bak"},
      {"dir/dict.txt", "dir/dict.bak"},
      {"/a.b/migemo-dict", "/a.b/migemo-dict.bak"},  // the folder's dot is not looked at
      {"dict.tar.gz", "dict.tar.bak"},
      {"dict.", "dict.bak"},
      {"dict.bak", "dict.bak"},
      {"dir/.hidden", "dir/.bak"},
      {"\xe8\xbe\x9e\xe6\x9b\xb8.txt", "\xe8\xbe\x9e\xe6\x9b\xb8.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupFileName(c.in), c.out) << c.in;
  EXPECT_EQ(BackupFileName(std::filesystem::path("d/x.y")), std::filesystem::path("d/x.bak"));
}

// What loading makes of a file: the text in Shift_JIS, split and sorted.
EntryList Loaded(std::string_view file) {
  EntryList list;
  list.setText(ConvertCharCode(file, ccSjis));
  list.sort();
  return list;
}

TEST(BuildSaveList, DictionaryInSaveOrderComesBackByteForByte) {
  // Longest reading first; within one length in reading order, as a load
  // leaves them.
  const std::string sjis(
      u8"かんじへんかん\t漢字変換\n"
      "しゅくだい\t宿題\tシュクダイ\n"
      "にほんご\t日本語\n"
      "かな\t仮名\tｶﾅ\n"
      "よみ\t読み\n"
      "abc\tＡＢＣ\tabc\n"
      "a\t\n"
      "\tempty\n"_sjis);
  for (const std::int32_t code : {ccSjis, ccEuc, ccJis}) {
    for (const std::string_view lineBreak : {"\r\n", "\r", "\n"}) {
      std::string text = WithLineBreak(sjis, lineBreak);
      // ISO-2022-JP has no half-width katakana.
      if (code == ccJis) {
        const std::string halfKana(u8"\tｶﾅ"_sjis);
        text.erase(text.find(halfKana), halfKana.size());
      }
      const std::string file = ConvertCharCode(text, code);
      ASSERT_EQ(DetectCharCode(file), code);
      EntryList list = Loaded(file);
      const TStringListLB out = BuildSaveList(list, [](std::string_view) {});
      MemorySink sink;
      out.SaveToStreamLB(sink, DetectCharCode(file), DetectReturnCode(file));
      EXPECT_EQ(jconvert::test::ToHex(sink.bytes), jconvert::test::ToHex(file))
          << code << " " << lineBreak.size();
    }
  }
}

}  // namespace
}  // namespace yomiku::dictionary
