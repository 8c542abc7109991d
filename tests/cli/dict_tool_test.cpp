#include "cli/dict_tool.h"

#include <gtest/gtest.h>

#include "tests/support/file_faults.h"

#include "dictionary/load_dictionary.h"
#include "dictionary/merge_entries.h"
#include "dictionary/save_order.h"
#include "dictionary/table_transfer.h"
#include "jconvert/unicode.h"
#include "platform/byte_sink.h"
#include "tests/support/memory_sink.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace yomiku::cli {
namespace {

using namespace std::string_literals;
using yomiku::test::MemorySink;
using yomiku::test::ReadBytes;
using yomiku::test::TempFolder;
using yomiku::test::WriteBytes;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunDictTool(args, in, out, err);
  return {status, out.str(), err.str()};
}

// Shift_JIS あ 愛 い 哀, EUC-JP あ 愛 い 哀.
#define SJIS_A "\x82\xA0"
#define SJIS_LOVE "\x88\xA4"
#define SJIS_I "\x82\xA2"
#define SJIS_SORROW "\x88\xA3"
#define EUC_A "\xA4\xA2"
#define EUC_LOVE "\xB0\xA6"
#define EUC_I "\xA4\xA4"
#define EUC_SORROW "\xB0\xA5"
// UTF-8 あ 愛 and two emoji, which Shift_JIS lacks.
#define UTF8_A "\xE3\x81\x82"
#define UTF8_LOVE "\xE6\x84\x9B"
#define UTF8_SMILE "\xF0\x9F\x98\x80"
#define UTF8_CAT "\xF0\x9F\x90\x88"
// 漢字 in EUC-JP: its FA tells EUC-JP from Shift_JIS.
#define EUC_KANJI "\xB4\xC1\xBB\xFA"

TEST(Convert, LoadsAndSavesAsTheEditorDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string input, output;
  } cases[] = {
      {"sorted, joined, longest reading first, CR LF kept",
       {},
       "b\tx\r\nab\ty\r\nb\tz\r\n",
       "ab\ty\r\nb\tx\tz\r\n"},
      {"another line break", {"--eol", "lf"}, "b\tx\r\nab\ty\r\n", "ab\ty\nb\tx\n"},
      {"CR", {"--eol", "cr"}, "b\tx\n", "b\tx\r"},
      {"a reading-only line gets its TAB", {}, "a\n", "a\t\n"},
      {"no line break: CR LF, as the editor writes", {}, "a\tx", "a\tx\r\n"},
      {"EUC-JP stays EUC-JP", {}, EUC_A "\t" EUC_KANJI "\n", EUC_A "\t" EUC_KANJI "\n"},
      {"to EUC-JP", {"--code", "euc"}, SJIS_A "\t" SJIS_LOVE "\n", EUC_A "\t" EUC_LOVE "\n"},
      {"to Shift_JIS",
       {"--code", "sjis"},
       EUC_A "\t" EUC_KANJI "\n",
       SJIS_A "\t\x8A\xBF\x8E\x9A\n"},
      {"to UTF-8", {"--code", "utf-8"}, SJIS_A "\t" SJIS_LOVE "\n", UTF8_A "\t" UTF8_LOVE "\n"},
      {"UTF-8 with a character Shift_JIS lacks comes back as it was",
       {},
       UTF8_A "\t" UTF8_SMILE "\n",
       UTF8_A "\t" UTF8_SMILE "\n"},
      {"an empty file", {}, "", ""},
      {"a UTF-8 mark alone stays", {}, "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("-");
    const ToolRun run = RunTool(args, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.output);
    EXPECT_EQ(run.err, "");
  }
}

TEST(Convert, WritesTheFileNamedByO) {
  TempFolder folder;
  WriteBytes(folder / "in", "b\tx\nab\ty\n");
  WriteBytes(folder / "out", "old");
  const ToolRun run =
      RunTool({"convert", (folder / "in").string(), "-o", (folder / "out").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadBytes(folder / "out"), "ab\ty\nb\tx\n");
  // No temporary file is left beside it.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in", "out"}));
}

// The tool converts its output a piece of some 256 KiB at a time: a large
// dictionary must come out byte for byte as the save writes it whole, in
// every code (JIS with its half-width katakana, UTF-8 with its mark only at
// the start), on standard output and through -o.
TEST(Convert, ALargeDictionaryWrittenInPiecesIsWhatTheSaveWrites) {
  TempFolder folder;
  // ｱ is half-width; the emoji, beyond Shift_JIS, stands only far into the
  // file, in a later piece.
  const auto dictionaryWith = [](const char* late) {
    std::string text(jconvert::kUtf8Bom);
    for (int i = 0; i < 30000; ++i) {
      text += "r" + std::to_string(i) + "\t" UTF8_A UTF8_LOVE "\t\xEF\xBD\xB1" +
              (i == 25000 ? late : "x") + "\r\n";
    }
    return text;
  };
  const struct {
    const char* late;
    const char* code;
    std::int32_t charIndex;
    bool refused;
  } cases[] = {
      {"y", "jis", 3, false},
      {"y", "sjis", 1, false},
      {UTF8_SMILE, "utf-8", 4, false},
      {UTF8_SMILE, "euc", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text = dictionaryWith(c.late);
    WriteBytes(folder / "in", text);
    std::filesystem::remove(folder / "out");
    std::vector<std::string> args = {"convert", (folder / "in").string(), "--code", c.code};
    const ToolRun run = RunTool(args);
    args.insert(args.end(), {"-o", (folder / "out").string()});
    const ToolRun toFile = RunTool(args);
    if (c.refused) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(toFile.status, 2);
      EXPECT_FALSE(std::filesystem::exists(folder / "out"));
      continue;
    }
    dictionary::LoadedDictionary loaded = dictionary::LoadDictionary(text, nullptr, nullptr);
    const dictionary::TStringListLB lines = dictionary::BuildSaveList(loaded.entries, nullptr);
    MemorySink whole;
    lines.SaveToStreamLB(whole, dictionary::SaveFormat(loaded.format, c.charIndex, 0),
                         loaded.table);
    // Pieces of 256 KiB: several.
    ASSERT_GT(whole.bytes.size(), 300'000u);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == whole.bytes);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(ReadBytes(folder / "out") == whole.bytes);
  }
}

TEST(Merge, EveryReadingOnceInTheBasesCodeAndLineBreaks) {
  TempFolder folder;
  WriteBytes(folder / "base", EUC_A "\t" EUC_LOVE "\n" EUC_I "\t" EUC_SORROW
                                    "\n"
                                    "z\t" EUC_KANJI "\n");
  WriteBytes(folder / "mine", SJIS_A "\t" SJIS_SORROW "\t" SJIS_LOVE "\r\nb\tx\r\n");
  WriteBytes(folder / "more", "b\ty\tx\n");
  const ToolRun run = RunTool({"merge", (folder / "base").string(), (folder / "mine").string(),
                               (folder / "more").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, EUC_A "\t" EUC_LOVE "\t" EUC_SORROW "\n" EUC_I "\t" EUC_SORROW
                           "\nb\tx\ty\nz\t" EUC_KANJI "\n");
}

TEST(Merge, CharactersBeyondShiftJisOfEachFileKeepTheirMeaning) {
  TempFolder folder;
  // Each file gives its own emoji the first free code.
  WriteBytes(folder / "base", UTF8_A "\t" UTF8_SMILE "\n");
  WriteBytes(folder / "other", UTF8_A "\t" UTF8_CAT
                                      "\n"
                                      "b\t" UTF8_SMILE "\n");
  const ToolRun run = RunTool({"merge", (folder / "base").string(), (folder / "other").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, UTF8_A "\t" UTF8_SMILE "\t" UTF8_CAT "\nb\t" UTF8_SMILE "\n");

  // EUC-JP has no emoji: the merge says so and writes nothing.
  WriteBytes(folder / "euc", EUC_A "\t" EUC_KANJI "\n");
  const ToolRun refused = RunTool({"merge", (folder / "euc").string(), (folder / "other").string(),
                                   "-o", (folder / "out").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("U+1F408"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

// A merge goes out a part at a time as it is made, parts of one reading
// length after another: a large one must come out byte for byte as a save of
// the merged list writes it, in every code and line break, on standard
// output and through -o; a character the code cannot hold, however late,
// writes nothing, and the message names the first the save would meet.
TEST(Merge, ALargeMergeWrittenAsItIsMadeIsWhatASaveOfTheMergedListWrites) {
  TempFolder folder;
  // Readings of many lengths; the other shares every third reading and
  // brings readings of its own; an emoji only where asked.
  const auto dictionary = [](int from, int step, const std::string& late) {
    std::string text(jconvert::kUtf8Bom);
    for (int i = from; i < 40000; i += step) {
      text += std::string(static_cast<std::size_t>(i % 13), 'r') + std::to_string(i) +
              "\t" UTF8_A "\t\xEF\xBD\xB1" + (i == 30000 || i == 30006 ? late : "x") +
              std::to_string(i % 7) + "\r\n";
    }
    return text;
  };
  const struct {
    const char* late;
    const char* code;
    const char* eol;
    std::int32_t charIndex, returnIndex;
    bool refused;
  } cases[] = {
      {"y", "utf-8", "crlf", 4, 1, false},
      {"y", "jis", "lf", 3, 2, false},
      {UTF8_SMILE, "sjis", "cr", 1, 3, true},
      {UTF8_SMILE, "euc", "lf", 2, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string baseText = dictionary(0, 2, "y");
    const std::string otherText = dictionary(0, 3, c.late);
    WriteBytes(folder / "base", baseText);
    WriteBytes(folder / "other", otherText);
    std::filesystem::remove(folder / "out");
    std::vector<std::string> args = {
        "merge", (folder / "base").string(), (folder / "other").string(), "--code", c.code, "--eol",
        c.eol};
    const ToolRun run = RunTool(args);
    args.insert(args.end(), {"-o", (folder / "out").string()});
    const ToolRun toFile = RunTool(args);
    if (c.refused) {
      for (const ToolRun& refused : {run, toFile}) {
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        // 30000's reading (nine r) is longer than 30006's (two r): the save
        // writes it first, although the lists have it after.
        EXPECT_NE(refused.err.find("読み「rrrrrrrrr30000」"), std::string::npos) << refused.err;
      }
      EXPECT_FALSE(std::filesystem::exists(folder / "out"));
      continue;
    }
    dictionary::LoadedDictionary base = dictionary::LoadDictionary(baseText, nullptr, nullptr);
    dictionary::LoadedDictionary other = dictionary::LoadDictionary(otherText, nullptr, nullptr);
    dictionary::MoveIntoTable(other.entries, other.table, base.table);
    dictionary::EntryList merged = dictionary::MergedEntries(base.entries, {&other.entries});
    const dictionary::TStringListLB lines = dictionary::BuildSaveList(merged, nullptr);
    MemorySink whole;
    lines.SaveToStreamLB(whole, dictionary::SaveFormat(base.format, c.charIndex, c.returnIndex),
                         base.table);
    // Parts of a few thousand lines: many.
    ASSERT_GT(whole.bytes.size(), 600'000u);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == whole.bytes);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(ReadBytes(folder / "out") == whole.bytes);
  }
}

TEST(Merge, TakesAnSkkDictionaryAsItIs) {
  TempFolder folder;
  WriteBytes(folder / "base", "a\tx\n");
  WriteBytes(folder / "skk", ";; okuri-nasi entries.\na /y;note/(lisp)/\n");
  const ToolRun run = RunTool({"merge", (folder / "base").string(), (folder / "skk").string()});
  EXPECT_EQ(run.out, "a\tx\ty\n");
}

TEST(Diff, TheWordsMineAddsAsADictionaryInMinesCode) {
  TempFolder folder;
  WriteBytes(folder / "base", "a\tx\nb\ty\r\n");
  WriteBytes(folder / "mine", "a\tx\tmy\r\nb\ty\r\nc\tnew\r\n");
  const ToolRun run = RunTool({"diff", (folder / "base").string(), (folder / "mine").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "a\tmy\r\nc\tnew\r\n");

  // Mine holds an emoji EUC-JP cannot, but base has it too: the diff leaves
  // it out and can be written.
  WriteBytes(folder / "base", "a\t" UTF8_SMILE "\n");
  WriteBytes(folder / "mine", "a\t" UTF8_SMILE "\tnew\nb\t" UTF8_A "\n");
  const ToolRun euc =
      RunTool({"diff", (folder / "base").string(), (folder / "mine").string(), "--code", "euc"});
  EXPECT_EQ(euc.status, 0) << euc.err;
  EXPECT_EQ(euc.out, "a\tnew\nb\t" EUC_A "\n");
  // Mine's own emoji cannot.
  WriteBytes(folder / "mine", "a\t" UTF8_SMILE "\tnew\t" UTF8_CAT "\n");
  const ToolRun refused =
      RunTool({"diff", (folder / "base").string(), (folder / "mine").string(), "--code", "euc"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("U+1F408"), std::string::npos) << refused.err;
}

// A byte the file's code has no character for is replaced on the load, as
// the editor does; the output goes on, and standard error names the line,
// as check does, for each command that reads a dictionary.
TEST(DictTool, ReplacedBytesAreToldOnStandardErrorAndTheRestIsWritten) {
  TempFolder folder;
  const std::string broken = (folder / "broken").string();
  const std::string other = (folder / "other").string();
  WriteBytes(broken, "a\t" EUC_KANJI "\nb\t\xB4\nc\t" EUC_A "\n");
  WriteBytes(other, "d\t" EUC_I "\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"convert", broken}, "a\t" EUC_KANJI "\nb\t?\nc\t" EUC_A "\n"},
      {{"merge", other, broken}, "a\t" EUC_KANJI "\nb\t?\nc\t" EUC_A "\nd\t" EUC_I "\n"},
      {{"diff", other, broken}, "a\t" EUC_KANJI "\nb\t?\nc\t" EUC_A "\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err.rfind("yomiku-dict: " + broken + ":2: ", 0), 0u)
        << c.args[0] << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args[0] << ": " << run.err;
  }
  // A clean file says nothing.
  EXPECT_EQ(RunTool({"convert", other}).err, "");
}

TEST(FromSkk, SkksOrderOfCandidatesInTheSourcesCode) {
  const std::string skk = ";; -*- coding: euc-jp -*-\n;; okuri-ari entries.\n" EUC_I "s /" EUC_LOVE
                          "/\n;; okuri-nasi entries.\n" EUC_I " /" EUC_SORROW "/" EUC_LOVE
                          "/" EUC_KANJI ";annotation/\n";
  const ToolRun run = RunTool({"from-skk", "-"}, skk);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, EUC_I "\t" EUC_LOVE "\t" EUC_SORROW "\t" EUC_KANJI "\n");
}

TEST(Check, OneLinePerProblemAndTheExitStatus) {
  TempFolder folder;
  WriteBytes(folder / "clean", "a\tx\n");
  WriteBytes(folder / "bad", "a\tx\nB\tx\tx\n");
  const std::string bad = (folder / "bad").string();
  const ToolRun clean = RunTool({"check", (folder / "clean").string()});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
  const ToolRun run = RunTool({"check", (folder / "clean").string(), bad});
  EXPECT_EQ(run.status, 1);
  // The messages are UTF-8, for the terminal.
  EXPECT_EQ(run.out,
            bad +
                ":2: 読み[B]に大文字: cmigemoは問い合わせを小文字にするので、この読みは引けない\n" +
                bad + ":2: 同じ単語[x]が二度ある: cmigemoは一つにまとめる\n");
}

// Every error: exit status 2, one line on standard error, nothing on
// standard output, no file written.
TEST(DictTool, AnErrorIsOneLineAndWritesNothing) {
  TempFolder folder;
  const std::string in = (folder / "in").string();
  const std::string out = (folder / "out").string();
  const std::string missing = (folder / "missing").string();
  WriteBytes(in, "a\tx\nB\tx\n");
  WriteBytes(out, "kept");
  const std::string nul = (folder / "nul").string();
  WriteBytes(nul, "a\tx\n\0b\ty\n"s);
  const std::string utf16 = (folder / "utf16").string();
  WriteBytes(utf16,
             "\xFF\xFE"
             "a\0\t\0x\0\n\0"s);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"no subcommand", {}, "サブコマンドがない"},
      {"an unknown subcommand", {"frobnicate"}, "サブコマンド frobnicate は知らない"},
      {"no file", {"convert"}, "ファイルの数が合わない"},
      {"two files to convert", {"convert", in, in, "-o", out}, "ファイルの数が合わない"},
      {"an unknown option", {"convert", "--bogus", in, "-o", out}, "オプション --bogus は知らない"},
      {"-o without its file", {"convert", in, "-o"}, "-o の後に値がない"},
      {"an unknown code", {"convert", "--code", "utf-16", in, "-o", out}, "文字コード utf-16"},
      {"an unknown line break", {"convert", "--eol", "lfcr", in, "-o", out}, "改行 lfcr"},
      {"check writes no dictionary", {"check", "-o", out, in}, "オプション -o は知らない"},
      {"standard input twice", {"merge", "-", "-", "-o", out}, "標準入力"},
      {"a missing file", {"convert", missing, "-o", out}, "は開けません"},
      {"a missing file after a good one", {"check", in, missing}, "は開けません"},
      {"a missing other", {"merge", in, missing, "-o", out}, "は開けません"},
      {"a folder to read", {"convert", folder.path().string(), "-o", out}, "は開けません"},
      {"a file cut at a NUL would lose its rest", {"convert", nul, "-o", out}, "nul: "},
      {"an other cut at a NUL", {"merge", in, nul, "-o", out}, "nul: "},
      {"UTF-16", {"diff", in, utf16, "-o", out}, "UTF-16"},
      {"an output in no folder",
       {"convert", in, "-o", (folder / "no" / "out").string()},
       "を作成できません"},
      {"a folder as the output", {"convert", in, "-o", folder.path().string()}, "を作成できません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("yomiku-dict: ")) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(ReadBytes(out), "kept");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in", "nul", "out", "utf16"}));
  }
}

TEST(DictTool, HelpGoesToStandardOutput) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("usage: yomiku-dict convert")) << run.out;
}

}  // namespace
}  // namespace yomiku::cli
