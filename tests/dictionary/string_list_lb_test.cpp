// The writer: the bytes of each code and line-break style, the one write of
// the whole text, and what a file holds after a save and after its faults.
#include "dictionary/string_list_lb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <string>
#include <vector>

#include "../support/file_faults.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "tests/jconvert/hex.h"

namespace yomiku::dictionary {
namespace {

using namespace yomiku::literals;
using namespace yomiku::jconvert;
using jconvert::test::Hex;
using jconvert::test::ToHex;
using yomiku::test::ReadBytes;
using yomiku::test::TempFolder;
using yomiku::test::WriteBytes;
using Names = std::vector<std::string>;

// Takes at most capacity bytes, as a disk with that much room left.
struct MemorySink : platform::ByteSink {
  std::size_t capacity = std::string::npos;
  std::string bytes;
  int writes = 0;
  std::size_t write(std::string_view b) override {
    ++writes;
    const std::size_t n = std::min(b.size(), capacity - bytes.size());
    bytes.append(b.substr(0, n));
    return n;
  }
};

TStringListLB listOf(const std::vector<std::string>& lines) {
  TStringListLB list;
  for (const auto& line : lines) list.add(line);
  return list;
}

TEST(TStringListLB, WritesEachCodeAndLineBreakInOneWrite) {
  const std::string kanji(u8"漢字"_sjis);
  struct Case {
    std::vector<std::string> lines;
    std::int32_t charCode, returnCode;
    std::string_view hex;
  } cases[] = {
      {{"a", "b"}, ccSjis, rcLf, "61 0A 62 0A"},
      {{"", "x"}, ccSjis, rcCr, "0D 78 0D"},
      {{"a", ""}, ccSjis, rcCrLf, "61 0D 0A 0D 0A"},
      {{"a"}, ccSjis, rcNone, "61 0D 0A"},
      {{"a"}, ccSjis, 7, "61 0D 0A"},
      {{"a"}, ccSjis, -1, "61 0D 0A"},
      {{kanji + "\t" + std::string(u8"かな"_sjis)},
       ccJis,
       rcCrLf,
       "1B 24 42 34 41 3B 7A 1B 28 4A 09 1B 24 42 24 2B 24 4A 1B 28 4A 0D 0A"},
      {{kanji}, ccEuc, rcNone, "B4 C1 BB FA 0D 0A"},
      {{kanji}, ccSjis, rcLf, "8A BF 8E 9A 0A"},
      // A file read with ESC $ @ is written with ESC $ B.
      {{kanji}, ccJisOld, rcNone, "1B 24 42 34 41 3B 7A 1B 28 4A 0D 0A"},
      {{kanji}, ccBinary, rcCr, "8A BF 8E 9A 0D"},
      // The text is Shift_JIS whatever it looks like: half-width katakana
      // that could be EUC-JP are converted, and a user-defined character
      // that could be EUC-JP is written as it is.
      {{Hex("B1 B1")}, ccEuc, rcCrLf, "8E B1 8E B1 0D 0A"},
      {{Hex("B1 B1")}, ccJis, rcLf, "1B 24 42 25 22 25 22 1B 28 4A 0A"},
      {{Hex("F0 40")}, ccSjis, rcCrLf, "F0 40 0D 0A"},
      {{Hex("E0 A1")}, ccEuc, rcLf, "E0 A3 0A"},
  };
  for (const Case& c : cases) {
    MemorySink sink;
    listOf(c.lines).SaveToStreamLB(sink, c.charCode, c.returnCode);
    EXPECT_EQ(ToHex(sink.bytes), ToHex(Hex(c.hex))) << c.hex;
    EXPECT_EQ(sink.writes, 1) << c.hex;
  }
}

TEST(TStringListLB, ManyLinesOwnedAndBorrowedComposeInOrder) {
  // Enough lines of uneven length that the text grows in several steps.
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i)
    lines.push_back(std::string(static_cast<std::size_t>(i % 37), 'a' + i % 26));
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  for (const std::int32_t returnCode : {rcCrLf, rcCr, rcLf}) {
    const std::string_view lineBreak = returnCode == rcCr   ? "\r"
                                       : returnCode == rcLf ? "\n"
                                                            : "\r\n";
    std::string expected;
    for (const auto& line : lines) (expected += line) += lineBreak;
    EXPECT_EQ(listOf(lines).GetTextStrLB(returnCode), expected);
    EXPECT_EQ(TStringListLB::Borrowing(views).GetTextStrLB(returnCode), expected);
  }
}

TEST(TStringListLB, EmptyListWritesNothing) {
  MemorySink sink;
  TStringListLB().SaveToStreamLB(sink, ccJis, rcCrLf);
  EXPECT_EQ(sink.writes, 0);
  EXPECT_EQ(TStringListLB().GetTextStrLB(rcLf), "");
}

TEST(TStringListLB, ShortWriteIsAnError) {
  MemorySink sink;
  sink.capacity = 3;
  try {
    listOf({"abc", "def"}).SaveToStreamLB(sink, ccSjis, rcLf);
    FAIL();
  } catch (const platform::EWriteError& e) {
    EXPECT_EQ(e.message(), u8"ストリームへの書き込みエラー"_sjis);
  }
}

TEST(TStringListLB, SaveToFileLBWritesTheFileAndEmptyListGivesZeroBytes) {
  TempFolder dir;
  listOf({"a\tx", "b\t"}).SaveToFileLB(dir / "dict", ccSjis, rcLf);
  EXPECT_EQ(ReadBytes(dir / "dict"), "a\tx\nb\t\n");
  TStringListLB().SaveToFileLB(dir / "dict", ccSjis, rcCrLf);
  EXPECT_EQ(ReadBytes(dir / "dict"), "");
  TStringListLB().SaveToFileLB(dir / "new", ccEuc, rcCrLf);
  EXPECT_EQ(ReadBytes(dir / "new"), "");
  EXPECT_EQ(dir.names(), (Names{"dict", "new"}));
}

TEST(TStringListLB, FolderThatDoesNotExistIsACreateErrorWithTheNameAsPassed) {
  TempFolder dir;
  const auto name = dir / "missing" / ".." / "missing" / "dict";
  try {
    listOf({"a"}).SaveToFileLB(name, ccSjis, rcCrLf);
    FAIL();
  } catch (const platform::EFCreateError& e) {
    EXPECT_EQ(e.message(), platform::FileFailureMessage(u8"ファイル %s を作成できません"_sjis,
                                                        name.string(), ENOENT));
  }
  EXPECT_EQ(dir.names(), Names{});
}

TEST(TStringListLB, BackupGoesBesideTheFileThatIsReplaced) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "real");
  WriteBytes(dir / "real" / "migemo-dict", "old\r\n");
  std::filesystem::create_symlink("real/migemo-dict", dir / "link.txt");
  EXPECT_EQ(listOf({"new"}).SaveToFileLB(dir / "link.txt", ccSjis, rcLf, true),
            TStringListLB::Backup::Made);
  EXPECT_EQ(ReadBytes(dir / "real" / "migemo-dict"), "new\n");
  EXPECT_EQ(ReadBytes(dir / "real" / "migemo-dict.bak"), "old\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(dir.names(), (Names{"link.txt", "real"}));

  // A file whose own name is its backup name is saved without one.
  EXPECT_EQ(listOf({"x"}).SaveToFileLB(dir / "real" / "migemo-dict.bak", ccSjis, rcLf, true),
            TStringListLB::Backup::SameAsTarget);
  EXPECT_EQ(ReadBytes(dir / "real" / "migemo-dict.bak"), "x\n");
  EXPECT_EQ(ReadBytes(dir / "real" / "migemo-dict"), "new\n");
}

TEST(TStringListLB, DiskFullPartWayKeepsThePreviousFile) {
  TempFolder dir;
  WriteBytes(dir / "dict", "previous\r\n");
  TStringListLB list;
  for (int i = 0; i < 2000; ++i) list.add(std::string(u8"よみ\t語句"_sjis) + std::to_string(i));
  for (const bool backup : {false, true}) {
    const int code = yomiku::test::InChildWithFileSizeLimit(4096, [&] {
      try {
        list.SaveToFileLB(dir / "dict", ccEuc, rcCrLf, backup);
      } catch (const platform::EWriteError& e) {
        return e.message() == platform::FileFailureMessage(u8"ファイル %s に書き込めません"_sjis,
                                                           (dir / "dict").string(), EFBIG)
                   ? 0
                   : 1;
      }
      return 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(dir / "dict"), "previous\r\n");
    EXPECT_EQ(dir.names(), Names{"dict"});
  }
}

// A file of several pieces: each code, each line break, holds what the whole
// text converted at once gives, pieces of lines and escapes included.
TEST(TStringListLB, LargeFileHoldsWhatTheWholeTextConvertsTo) {
  TStringListLB list;
  const std::string words[] = {std::string(u8"よみ"_sjis), std::string(u8"漢字"_sjis),    "ascii",
                               std::string(u8"ｶﾞｷﾞ"_sjis), std::string(u8"混ぜabc"_sjis), ""};
  for (int i = 0; i < 120'000; ++i) {
    list.add(words[i % 6] + std::to_string(i) + "\t" + words[(i / 6) % 6] + "\t" + words[i % 5]);
  }
  TempFolder dir;
  for (const std::int32_t charCode : {ccSjis, ccEuc, ccJis, ccUtf8}) {
    for (const std::int32_t returnCode : {rcCrLf, rcLf, rcCr}) {
      FileFormat format;
      format.charCode = charCode;
      format.returnCode = returnCode;
      format.bom = charCode == ccUtf8;
      format.jisAscii = returnCode == rcLf ? JisAscii::Roman : JisAscii::Ascii;
      const CharTable table;
      MemorySink whole;
      list.SaveToStreamLB(whole, format, table);
      ASSERT_GT(whole.bytes.size(), 2u << 20);  // three pieces at least
      list.SaveToFileLB(dir / "dict", format, table);
      // Where they part, rather than megabytes of both.
      const std::string file = ReadBytes(dir / "dict");
      const auto parted =
          std::mismatch(file.begin(), file.end(), whole.bytes.begin(), whole.bytes.end());
      ASSERT_TRUE(file == whole.bytes)
          << charCode << " " << returnCode << " at byte " << (parted.first - file.begin());
    }
  }
}

// A character the code cannot hold far into the file stops the save with the
// message the whole text gives, and the previous file stays as it was.
TEST(TStringListLB, CharacterTheCodeCannotHoldLateInALargeFileKeepsThePreviousFile) {
  TStringListLB list;
  for (int i = 0; i < 100'000; ++i)
    list.add(std::string(u8"よみ"_sjis) + std::to_string(i) + "\tw");
  list.add(std::string(u8"さいご\tあ"_sjis) + Hex("FA 40"));
  TempFolder dir;
  WriteBytes(dir / "dict", "previous\r\n");
  std::string wholeMessage;
  try {
    MemorySink sink;
    list.SaveToStreamLB(sink, ccEuc, rcCrLf);
  } catch (const platform::EConvertError& e) {
    wholeMessage = e.message();
  }
  ASSERT_NE(wholeMessage.find(u8"さいご"_sjis), std::string::npos);
  try {
    list.SaveToFileLB(dir / "dict", ccEuc, rcCrLf);
    FAIL();
  } catch (const platform::EConvertError& e) {
    EXPECT_EQ(e.message(), wholeMessage);
  }
  EXPECT_EQ(ReadBytes(dir / "dict"), "previous\r\n");
  EXPECT_EQ(dir.names(), Names{"dict"});
}

}  // namespace
}  // namespace yomiku::dictionary
