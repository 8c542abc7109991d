#include "dictionary/load_dictionary.h"

#include <gtest/gtest.h>

#include "tests/support/entry_lines.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dictionary/check_entries.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/file_format.h"
#include "dictionary/save_fixed_point.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/file_io.h"
#include "tests/jconvert/hex.h"

namespace yomiku::dictionary {
namespace {

using namespace yomiku::literals;
using jconvert::test::Hex;
using Lines = std::vector<std::string>;

// What a load reports, in order; a beep shows as "<beep>".
struct Recorder {
  Lines events;
  Logger log() {
    return [this](std::string_view text) { events.emplace_back(text); };
  }
  std::function<void()> beep() {
    return [this] { events.emplace_back("<beep>"); };
  }
};

LoadedDictionary Load(std::string_view bytes, Recorder& r) {
  return LoadDictionary(std::string(bytes), r.log(), r.beep());
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Several MiB of Shift_JIS entries in no order: hiragana readings, kanji
// words, some readings twice.
std::string LargeSjisDictionary() {
  std::mt19937 random(16);
  std::string text;
  while (text.size() < (std::size_t{6} << 20)) {
    for (unsigned k = 2 + random() % 4; k > 0; --k) {
      text += '\x82';
      text += static_cast<char>(0x9F + random() % 83);
    }
    for (unsigned w = 1 + random() % 3; w > 0; --w) {
      text += '\t';
      for (int k = 0; k < 2; ++k) {
        text += static_cast<char>(0x88 + random() % 0x17);
        text += static_cast<char>(0x40 + random() % 0x3F);
      }
    }
    text += '\n';
  }
  return text;
}

// A file read from disk lands in a block of its own, which the conversion in
// place and the list then keep; the load must be the one of the same bytes in
// memory, in every code, and the list must grow out of that block as usual.
TEST(LoadDictionary, FileReadFromDiskLoadsAsItsBytesInMemory) {
  const std::string sjis = LargeSjisDictionary();
  std::string utf8 = SjisToUtf8Text(sjis, CharTable()).bytes;
  std::string beyond = utf8;
  beyond.insert(beyond.find('\n', beyond.size() / 2) + 1,
                "\xF0\x9F\x98\x80\t\xE4\xBA\x9C\xF0\x9F\x98\x80\n");
  const struct {
    const char* name;
    std::string bytes;
    std::int32_t charCode;
  } cases[] = {
      {"Shift_JIS", sjis, jconvert::ccSjis},
      {"EUC-JP", jconvert::SjisToEuc(sjis), jconvert::ccEuc},
      // A JIS X 0212 character: not converted in place.
      {"EUC-JP, 0x8F", jconvert::SjisToEuc(sjis) + "\xA4\xA2\t\x8F\xB0\xA1\n", jconvert::ccEuc},
      {"JIS", jconvert::SjisToJis(sjis), jconvert::ccJis},
      {"UTF-8", utf8, jconvert::ccUtf8},
      // A character beyond Shift_JIS half-way, which the table takes.
      {"UTF-8, beyond Shift_JIS", beyond, jconvert::ccUtf8},
  };
  std::string name = (std::filesystem::temp_directory_path() / "yomiku-load-XXXXXX").native();
  const int fd = ::mkstemp(name.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    LoadedDictionary fromFile = LoadDictionary(platform::ReadWholeFile(name), nullptr, nullptr);
    LoadedDictionary inMemory = LoadDictionary(std::string(c.bytes), nullptr, nullptr);
    EXPECT_EQ(inMemory.charCode, c.charCode);
    EXPECT_EQ(fromFile.format, inMemory.format);
    EXPECT_EQ(fromFile.table.entries(), inMemory.table.entries());
    ASSERT_GT(inMemory.entries.count(), 100'000);
    for (LoadedDictionary* loaded : {&fromFile, &inMemory}) {
      EntryList& list = loaded->entries;
      list.put(0, std::string(list.line(0)) + "\tlonger");
      list.add("\x82\xA0\tnew");
    }
    EXPECT_TRUE(LinesOf(fromFile.entries) == LinesOf(inMemory.entries));
  }
  std::filesystem::remove(name);
}

// "かん⇥感↵あ⇥亜↵" in each code: the file's order is not reading order.
TEST(LoadDictionary, EachCodeAndLineBreakLoadsAsSortedShiftJis) {
  const struct {
    const char* name;
    std::string bytes;
    std::int32_t charCode;
  } codes[] = {
      {"Shift_JIS", Hex("82 a9 82 f1 09 8a b4 0a 82 a0 09 88 9f 0a"), jconvert::ccSjis},
      {"EUC-JP", Hex("a4 ab a4 f3 09 b4 b6 0a a4 a2 09 b0 a1 0a"), jconvert::ccEuc},
      {"JIS",
       Hex("1b 24 42 24 2b 24 73 1b 28 42 09 1b 24 42 34 36 1b 28 42 0a"
           "1b 24 42 24 22 1b 28 42 09 1b 24 42 30 21 1b 28 42 0a"),
       jconvert::ccJis},
  };
  const struct {
    std::string_view lineBreak;
    std::int32_t returnCode;
  } breaks[] = {{"\r\n", jconvert::rcCrLf}, {"\r", jconvert::rcCr}, {"\n", jconvert::rcLf}};
  const Lines expected = {std::string(u8"あ\t亜"_sjis), std::string(u8"かん\t感"_sjis)};

  for (const auto& code : codes) {
    for (const auto& lb : breaks) {
      SCOPED_TRACE(std::string(code.name) + " " + std::to_string(lb.returnCode));
      Recorder r;
      const LoadedDictionary loaded = Load(Replace(code.bytes, "\n", lb.lineBreak), r);
      EXPECT_EQ(loaded.charCode, code.charCode);
      EXPECT_EQ(loaded.returnCode, lb.returnCode);
      EXPECT_EQ(LinesOf(loaded.entries), expected);
    }
  }
}

TEST(LoadDictionary, ReportsEveryStageInOrder) {
  Recorder r;
  const LoadedDictionary loaded = Load("b\ty\r\n\r\na\tx\r\na\tz\r\n", r);
  EXPECT_EQ(LinesOf(loaded.entries), (Lines{"a\tx\tz", "b\ty"}));
  const Lines expected = {std::string(u8"文字コード変換"_sjis),
                          "ASCII, CR+LF",
                          std::string(u8"完了"_sjis),
                          std::string(u8"ソート中"_sjis),
                          std::string(u8"ソート完了"_sjis),
                          std::string(u8"チェック中"_sjis),
                          "<beep>",
                          std::string(u8"空行読み飛ばし"_sjis),
                          std::string(u8"行の結合[a]"_sjis),
                          std::string(u8"チェック完了"_sjis)};
  EXPECT_EQ(r.events, expected);
}

TEST(LoadDictionary, CleansBlankLinesAndJoinsReadings) {
  const std::string skipped(u8"空行読み飛ばし"_sjis);
  const auto joined = [](std::string_view reading) {
    return std::string(u8"行の結合["_sjis) + std::string(reading) + "]";
  };
  const struct {
    std::string file;
    Lines lines;
    Lines pass;  // what the check pass reported
  } cases[] = {
      {"", {}, {}},
      {"a\tx", {"a\tx"}, {}},
      {"a\tx\n\nb\ty\n", {"a\tx", "b\ty"}, {"<beep>", skipped}},
      {"a\tx\n\rb\ty", {"a\tx", "b\ty"}, {"<beep>", skipped}},  // LF CR: an empty line
      {"\n", {""}, {}},                                         // the last line stays
      {"\r\n\r\n\r\n", {""}, {"<beep>", skipped, "<beep>", skipped}},
      {"b\ty\na\tx\na\tz\n", {"a\tx\tz", "b\ty"}, {joined("a")}},
      {"a\tx\na\ty\na\tz\n", {"a\tx\ty\tz"}, {joined("a"), joined("a")}},
      {"a\tx\na\tx\n", {"a\tx\tx"}, {joined("a")}},
      {"a\na\tx\n", {"a\tx"}, {joined("a")}},
      {"a\na\n", {"a\t"}, {joined("a")}},
      {"\ta\n\tb\n", {"\ta\tb"}, {joined("")}},  // the empty reading is a reading too
      // A backspace, below TAB, puts a\b lines between a and a⇥x: joined
      // all the same, at each depth, or a save would join them later.
      {"a\na\b\tz\na\tx\n", {"a\b\tz", "a\tx"}, {joined("a")}},
      {"a\tx\na\b\b\tq\na\b\na\na\b\tz\na\n",
       {"a\b\b\tq", "a\b\tz", "a\t\tx"},
       {joined("a"), joined("a"), joined("a\b")}},
      {"a\na\b\tz\n", {"a", "a\b\tz"}, {}},
      // a⇥ joined from a and a sorts after a\b⇥z: put back in order.
      {"a\na\na\b\tz\n", {"a\b\tz", "a\t"}, {joined("a")}},
      {"a b\tx\na\ty\n", {"a\ty", "a b\tx"}, {}},                     // split at TABs only
      {std::string("b\ty\na\tx\0c\tz\n", 13), {"a\tx", "b\ty"}, {}},  // the NUL ends the text
      {"\n\na\tx\n\na\ty\nb\tz",
       {"a\tx\ty", "b\tz"},
       {"<beep>", skipped, "<beep>", skipped, "<beep>", skipped, joined("a")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Recorder r;
    const LoadedDictionary loaded = Load(c.file, r);
    EXPECT_EQ(LinesOf(loaded.entries), c.lines);
    const auto from = std::find(r.events.begin(), r.events.end(), u8"チェック中"_sjis);
    ASSERT_NE(from, r.events.end());
    EXPECT_EQ(Lines(from + 1, r.events.end() - 1), c.pass);
  }
}

TEST(LoadDictionary, BytesOfNoCodeLoadAsTheyAre) {
  const struct {
    std::string file;
    std::int32_t charCode;
    std::int32_t returnCode;
    Lines lines;
  } cases[] = {
      {"", jconvert::ccAscii, jconvert::rcNone, {}},
      // A lead byte that ends the text and a byte that begins no character.
      {Hex("61 0d 0a 80 82"), jconvert::ccAscii, jconvert::rcCrLf, {"a", Hex("80 82")}},
  };
  for (const auto& c : cases) {
    Recorder r;
    const LoadedDictionary loaded = Load(c.file, r);
    EXPECT_EQ(loaded.charCode, c.charCode);
    EXPECT_EQ(loaded.returnCode, c.returnCode);
    EXPECT_EQ(LinesOf(loaded.entries), c.lines);
  }
}

// Bytes that read whole in both codes are EUC-JP, converted as such and said
// so; one byte that EUC-JP cannot read keeps Shift_JIS.
TEST(LoadDictionary, FileThatReadsAsBothCodesIsTakenAsEucAndSaysSo) {
  const std::string chosen(
      u8"EUC-JP とも Shift_JIS とも読めるので、EUC-JP として読み込みます"_sjis);
  const struct {
    std::string file;
    std::int32_t charCode;
    Lines lines;
    bool said;
  } cases[] = {
      {Hex("a4 a2 09 b0 a1"), jconvert::ccEuc, {std::string(u8"あ\t亜"_sjis)}, true},  // あ⇥亜
      {Hex("8e b1 8e b1"), jconvert::ccEuc, {Hex("b1 b1")}, true},                     // ｱｱ
      {Hex("b1 b1 09 82 a0"), jconvert::ccSjis, {Hex("b1 b1 09 82 a0")}, false},  // ｱｱ⇥あ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Recorder r;
    const LoadedDictionary loaded = Load(c.file, r);
    EXPECT_EQ(loaded.charCode, c.charCode);
    EXPECT_EQ(LinesOf(loaded.entries), c.lines);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), chosen), c.said ? 1 : 0);
  }
}

// The check pass as plainly as it can be said: delete a blank line, or join
// the next line into this one, and look at the same place again.
Lines ReferenceCheck(Lines lines, Lines& events) {
  std::size_t i = 0;
  while (lines.size() > 0 && i < lines.size() - 1) {
    if (lines[i].empty()) {
      events.emplace_back("<beep>");
      events.emplace_back(u8"空行読み飛ばし"_sjis);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (ReadingOf(lines[i]) == ReadingOf(lines[i + 1])) {
      const std::size_t tab = lines[i + 1].find('\t');
      lines[i] += '\t';
      if (tab != std::string::npos) lines[i] += lines[i + 1].substr(tab + 1);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
      events.push_back(std::string(u8"行の結合["_sjis) + std::string(ReadingOf(lines[i])) + "]");
    } else {
      ++i;
    }
  }
  return lines;
}

// The one-pass check must give what deleting line by line gives, on any list,
// sorted or not.
TEST(CheckEntries, AgreesWithDeletingLineByLine) {
  const char* const pieces[] = {"", "a", "a\t", "a\tx", "a\ty\tz", "\tx", "\t", "b", "b\ty", "ab"};
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    Lines lines(random() % 9);
    for (std::string& line : lines) line = pieces[random() % std::size(pieces)];
    EntryList list;
    for (const std::string& line : lines) list.add(line);
    if (round % 2 == 0) list.sort();

    Lines expectedEvents;
    const Lines expected = ReferenceCheck(LinesOf(list), expectedEvents);
    Recorder r;
    CheckEntries(list, r.log(), r.beep());
    ASSERT_EQ(LinesOf(list), expected) << "round " << round;
    ASSERT_EQ(r.events, expectedEvents) << "round " << round;
  }
}

// A long list is scanned for its first change on several threads: a change
// anywhere, the first line, a share's edge or the last line included, is
// found and handled as the pass one line at a time would.
TEST(CheckEntries, FindsAChangeAnywhereInALongList) {
  constexpr int kLines = 300'000;
  Lines clean;
  for (int k = 0; k < kLines; ++k) clean.push_back("r" + std::to_string(1'000'000 + k) + "\tw");
  for (const int at :
       {1, 2, kLines / 3, (kLines - 1) / 2, (kLines - 1) / 2 + 1, kLines - 2, kLines - 1}) {
    for (const bool blank : {false, true}) {
      Lines lines = clean;
      if (blank) {
        lines[static_cast<std::size_t>(at - 1)].clear();
      } else {
        lines[static_cast<std::size_t>(at)] = std::string(ReadingOf(lines[at - 1])) + "\tjoined";
      }
      EntryList list;
      for (const std::string& line : lines) list.add(line);
      Lines expectedEvents;
      const Lines expected = ReferenceCheck(lines, expectedEvents);
      Recorder r;
      CheckEntries(list, r.log(), r.beep());
      ASSERT_EQ(r.events, expectedEvents) << at << (blank ? " blank" : " join");
      ASSERT_EQ(LinesOf(list), expected) << at << (blank ? " blank" : " join");
    }
  }
}

// Joined lines outgrow their places and the cut tail frees more than half of
// the list's bytes, so the list moves and compacts its text while the pass
// goes on reading it.
TEST(CheckEntries, KeepsReadingRightWhileTheListMovesItsText) {
  constexpr int kPairs = 40'000;
  EntryList list;
  Lines expected;
  for (int k = 0; k < kPairs; ++k) {
    const std::string reading = "r" + std::to_string(100'000 + k);
    list.add(reading + "\tfirst-word-of-the-pair");
    list.add(reading + "\tsecond-word-of-the-pair");
    expected.push_back(reading + "\tfirst-word-of-the-pair\tsecond-word-of-the-pair");
  }
  int joins = 0;
  CheckEntries(
      list, [&](std::string_view) { ++joins; }, nullptr);
  EXPECT_EQ(joins, kPairs);
  EXPECT_EQ(LinesOf(list), expected);
}

// What the load's conversion replaced, and where it stopped at a NUL, is
// kept with the dictionary at the file's lines: the entries cannot show it.
TEST(LoadDictionary, KeepsWhatTheListCannotShow) {
  // かんじ⇥漢字 あ⇥亜 in EUC-JP, and a line "b⇥x A4 y": A4 begins no pair.
  const std::string kanji = Hex("A4 AB A4 F3 A4 B8 09 B4 C1 BB FA");
  const std::string a = Hex("A4 A2 09 B0 A1");
  const std::string broken = "b\tx\xA4y";
  const std::string nul(1, '\0');
  const std::string bad = "EUC-JP";
  using Lost = std::vector<std::tuple<std::int64_t, Problem, std::string, std::string>>;
  const struct {
    const char* what;
    std::string bytes;
    Lost lost;
  } cases[] = {
      {"EUC-JP, whole", kanji + "\n" + a + "\n", {}},
      {"EUC-JP, a broken pair",
       kanji + "\n" + broken + "\n" + a + "\n",
       {{2, Problem::InvalidBytes, bad, "b"}}},
      {"CR LF, and a NUL after the line break",
       kanji + "\r\n" + a + "\r\n" + broken + "\r\n" + nul + "z",
       {{3, Problem::InvalidBytes, bad, "b"}, {4, Problem::NulByte, "", ""}}},
      {"a NUL within a line", kanji + "\n" + a + nul + "z\n", {{2, Problem::NulByte, "", ""}}},
      // JIS keeps two-byte mode past a line break; a first byte without its
      // second (here before ESC) is replaced, and the lines after keep theirs.
      {"JIS, a line break in two-byte mode", "b\t\x1B$B4A\n;z\x1B(B\nc\tz\n", {}},
      {"JIS, a broken pair",
       "a\t\x1B$BX\x1B(B\nb\t\x1B$B4A;z\x1B(B\nc\tz\n",
       {{1, Problem::InvalidBytes, "JIS", "a"}}},
      // Shift_JIS keeps its bytes, which the list's check names.
      {"Shift_JIS", Hex("8A BF 8E 9A 09 8A BF 0A") + "b\tx\x81\x20y\n", {}},
  };
  for (const auto& c : cases) {
    Recorder r;
    const LoadedDictionary loaded = Load(c.bytes, r);
    Lost lost;
    for (const LoadedFileProblem& p : loaded.lost) {
      lost.emplace_back(p.line, p.problem, p.detail, p.reading);
    }
    EXPECT_EQ(lost, c.lost) << c.what;
  }
  // The lines as iconv reads them; a save closes two-byte mode before each
  // line break, and that file loads and saves the same.
  for (const std::string_view jis :
       {"b\t\x1B$B4A\n;z\x1B(B\nc\tz\n", "a\t\x1B$BX\x1B(B\nb\t\x1B$B4A;z\x1B(B\nc\tz\n"}) {
    Recorder r;
    const LoadedDictionary loaded = Load(jis, r);
    const Lines expected = jis[0] == 'b' ? Lines{"b\t\x8A\xBF", "c\tz", "\x8E\x9A"}
                                         : Lines{"a\t?", "b\t\x8A\xBF\x8E\x9A", "c\tz"};
    EXPECT_EQ(LinesOf(loaded.entries), expected);
    EXPECT_EQ(SaveDoesNotComeBack(loaded.entries, loaded.format, loaded.table), "");
    std::string sjis;
    for (const std::string& line : expected) sjis += line + "\n";
    const std::string saved = EncodeFileText(sjis, loaded.format, loaded.table).bytes;
    EXPECT_EQ(saved.find("\n;"), std::string::npos) << saved;
  }
  // The debug pane's line names the place.
  EXPECT_EQ(
      DescribeLoadedFileProblem({2, Problem::InvalidBytes, bad, "b"}),
      std::string(u8"[読み込んだファイル] 2 行目の読み[b]: "_sjis) +
          DescribeProblem(Problem::InvalidBytes, bad) +
          std::string(
              u8"。読み込みで別の文字に置き換えたので、辞書にも保存するファイルにもそのバイトはない"_sjis));
}

}  // namespace
}  // namespace yomiku::dictionary
