// Saving through the File menu: what the file holds, the entry list after,
// the debug lines in their order, the backup, and a failed save.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/qt/error_box.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"
#include "tests/support/line_breaks.h"

using namespace yomiku::literals;
using namespace yomiku::jconvert;
using Lines = std::vector<std::string>;

namespace {

class SaveTest : public FormsTest {
 protected:
  void fill(const Lines& lines) {
    for (const auto& line : lines) form->dictList->add(line);
  }
  Lines entries() const { return LinesOf(*form->dictList); }
  void saveTo(const std::filesystem::path& path) {
    services.saveAnswers.push_back(path);
    form->SaveMenuItem->trigger();
  }
  void setBackup(bool on) { configForm->createBackupFileCheckBox->setChecked(on); }
  static std::string line(std::string_view text) {
    return std::string(u8"**MESSAGE** "_sjis) + std::string(text);
  }
};

TEST_F(SaveTest, CancelledDialogChangesAndLogsNothing) {
  fill({"a"});
  services.saveAnswers.push_back(std::nullopt);
  form->SaveMenuItem->trigger();
  EXPECT_EQ(services.saveDialogs, 1);
  EXPECT_EQ(entries(), Lines{"a"});
  EXPECT_EQ(debugLines(), Lines{});
}

TEST_F(SaveTest, WritesLongestReadingFirstAndLogsEachStep) {
  const std::string ka(u8"か"_sjis);
  fill({"a\tx", "abc\ty", "", "ab", "b\tw", "", ka + "\tz"});
  form->charCode = ccEuc;
  form->returnCode = rcLf;
  saveTo(scratch / "migemo-dict");
  EXPECT_EQ(ReadFileBytes(scratch / "migemo-dict"), "abc\ty\nab\t\n\xA4\xAB\tz\na\tx\nb\tw\n");
  EXPECT_EQ(entries(), (Lines{"a\tx", "abc\ty", "", "ab\t", "b\tw", "", ka + "\tz"}));
  const std::string skipped = line(u8"空列が登録されていますが無視します"_sjis);
  EXPECT_EQ(debugLines(), (Lines{skipped, skipped, line(u8"保存中"_sjis), line(u8"保存完了"_sjis),
                                 line("EUC-JP, LF")}));
  EXPECT_EQ(services.busyDepth, 0);
  EXPECT_TRUE(services.errors.empty());
  EXPECT_FALSE(std::filesystem::exists(scratch / "migemo-dict.bak"));
}

TEST_F(SaveTest, BeforeAnyLoadEmptyListGivesZeroBytesAndReadingsShiftJisCrLf) {
  saveTo(scratch / "empty");
  EXPECT_EQ(ReadFileBytes(scratch / "empty"), "");
  EXPECT_TRUE(std::filesystem::exists(scratch / "empty"));
  form->dictList->add(std::string(u8"よみ"_sjis));
  saveTo(scratch / "one");
  EXPECT_EQ(ReadFileBytes(scratch / "one"), std::string(u8"よみ\t\r\n"_sjis));
}

TEST_F(SaveTest, BackupKeepsThePreviousFileWhenTheBoxIsChecked) {
  const auto dict = scratch / "migemo-dict";
  WriteFileBytes(dict, "old\r\n");
  WriteFileBytes(scratch / "migemo-dict.bak", "older\r\n");
  fill({"a\tx"});
  setBackup(true);
  saveTo(dict);
  EXPECT_EQ(ReadFileBytes(dict), "a\tx\r\n");
  EXPECT_EQ(ReadFileBytes(scratch / "migemo-dict.bak"), "old\r\n");
  // Saving twice keeps the first save's result in the backup.
  form->dictList->add("b\ty");
  saveTo(dict);
  EXPECT_EQ(ReadFileBytes(dict), "a\tx\r\nb\ty\r\n");
  EXPECT_EQ(ReadFileBytes(scratch / "migemo-dict.bak"), "a\tx\r\n");
  // A new name has nothing to keep; with the box cleared nothing is kept.
  saveTo(scratch / "dict.txt");
  EXPECT_FALSE(std::filesystem::exists(scratch / "dict.bak"));
  setBackup(false);
  saveTo(dict);
  EXPECT_EQ(ReadFileBytes(scratch / "migemo-dict.bak"), "a\tx\r\n");
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(SaveTest, TargetNamedLikeItsBackupIsSavedWithoutOneAndSaysSo) {
  WriteFileBytes(scratch / "dict.bak", "old\r\n");
  fill({"a\tx"});
  setBackup(true);
  saveTo(scratch / "dict.bak");
  EXPECT_EQ(ReadFileBytes(scratch / "dict.bak"), "a\tx\r\n");
  EXPECT_EQ(
      debugLines(),
      (Lines{
          line(u8"保存中"_sjis),
          line(
              u8"保存先がバックアップファイルと同じ名前なので、バックアップを作らずに保存しました"_sjis),
          line(u8"保存完了"_sjis), line("Shift_JIS, CR+LF")}));
}

TEST_F(SaveTest, FailedSaveShowsTheErrorRestoresTheCursorAndKeepsTheFile) {
  const auto locked = scratch / "dict.bak";  // a folder: the backup cannot be made
  std::filesystem::create_directories(locked / "inside");
  WriteFileBytes(scratch / "dict", "old\r\n");
  fill({"a"});
  setBackup(true);
  saveTo(scratch / "dict");
  saveTo(scratch / "missing" / "dict");
  using yomiku::platform::ErrorBoxText;
  using yomiku::platform::ToQString;
  EXPECT_EQ(
      services.errors,
      (std::vector<QString>{ToQString(ErrorBoxText(u8"バックアップファイルを作れなかった"_sjis)),
                            ToQString(ErrorBoxText(yomiku::platform::FileFailureMessage(
                                u8"ファイル %s を作成できません"_sjis,
                                (scratch / "missing" / "dict").string(), ENOENT)))}));
  EXPECT_EQ(services.busyDepth, 0);
  EXPECT_EQ(ReadFileBytes(scratch / "dict"), "old\r\n");
  // The TAB is appended before the write; the list is otherwise as it was.
  EXPECT_EQ(entries(), Lines{"a\t"});
  const Lines lines = debugLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), line(u8"保存完了"_sjis)), 0);
}

TEST_F(SaveTest, DictionaryInSaveOrderLoadsAndSavesBackByteForByte) {
  // Longest reading first; within one length in reading order, as a load
  // leaves them.
  const std::string sjis(
      u8"しゅくだい\t宿題\tシュクダイ\n"
      "にほんご\t日本語\n"
      "かな\t仮名\tｶﾅ\n"
      "abc\tＡＢＣ\tabc\n"
      "a\t\n"_sjis);
  for (const std::int32_t code : {ccSjis, ccEuc, ccJis}) {
    for (const std::string_view lineBreak : {"\r\n", "\r", "\n"}) {
      std::string text = WithLineBreak(sjis, lineBreak);
      // ISO-2022-JP has no half-width katakana.
      if (code == ccJis) text.erase(text.find(u8"\tｶﾅ"_sjis), u8"\tｶﾅ"_sjis.size());
      const std::string file = ConvertCharCode(text, code);
      WriteFileBytes(scratch / "in", file);
      services.openAnswers.push_back(scratch / "in");
      form->FileOpenMenuItem->trigger();
      saveTo(scratch / "out");
      EXPECT_EQ(ReadFileBytes(scratch / "out"), file) << code << " " << lineBreak.size();
    }
  }
  EXPECT_TRUE(services.errors.empty());
}

// A file in JIS with the old escape ESC $ @ is saved in JIS, with ESC $ B,
// not in Shift_JIS.
TEST_F(SaveTest, OldJisFileIsSavedAsJis) {
  // 漢字 TAB かな, CR LF, each run of pairs opened with ESC $ @.
  const std::string oldJis = "\x1B$@4A;z\x1B(J\t\x1B$@$+$J\x1B(J\r\n";
  WriteFileBytes(scratch / "in", oldJis);
  services.openAnswers.push_back(scratch / "in");
  form->FileOpenMenuItem->trigger();
  ASSERT_EQ(form->charCode, ccJisOld);
  saveTo(scratch / "out");
  EXPECT_EQ(ReadFileBytes(scratch / "out"), "\x1B$B4A;z\x1B(J\t\x1B$B$+$J\x1B(J\r\n");
  EXPECT_TRUE(services.errors.empty());
}

// An EUC-JP file of kana and kanji whose bytes Shift_JIS reads as well (かき⇥柿)
// is taken as EUC-JP and said so; a reading typed in the window is saved in
// EUC-JP with the rest, not as Shift_JIS beside it.
TEST_F(SaveTest, FileThatReadsAsEucAndShiftJisIsEucThroughLoadEditAndSave) {
  WriteFileBytes(scratch / "in", "\xA4\xAB\xA4\xAD\t\xB3\xC1\n");
  services.openAnswers.push_back(scratch / "in");
  form->FileOpenMenuItem->trigger();
  EXPECT_EQ(form->charCode, ccEuc);
  EXPECT_EQ(entries(), Lines{std::string(u8"かき\t柿"_sjis)});
  const Lines log = debugLines();
  EXPECT_NE(
      std::find(log.begin(), log.end(),
                line(u8"EUC-JP とも Shift_JIS とも読めるので、EUC-JP として読み込みます"_sjis)),
      log.end());

  form->addYomiWordEdit->setText(yomiku::platform::ToQString(u8"ｱｲ"_sjis));
  form->addYomiWordButton->click();
  saveTo(scratch / "out");
  // かき⇥柿, then ｱｲ⇥ (half-width), every character in EUC-JP.
  EXPECT_EQ(ReadFileBytes(scratch / "out"), "\xA4\xAB\xA4\xAD\t\xB3\xC1\n\x8E\xB1\x8E\xB2\t\n");
  EXPECT_TRUE(services.errors.empty());
}

// A file loaded only up to a NUL is replaced only once the user agrees; the
// question names what is lost. Any other target is saved without it, and
// once replaced the file no longer asks.
TEST_F(SaveTest, SaveOverAFileLoadedUpToANulAsksFirst) {
  const std::string cut("a\tx\n\0rest", 9);
  WriteFileBytes(scratch / "cut", cut);
  services.openAnswers.push_back(scratch / "cut");
  form->FileOpenMenuItem->trigger();
  ASSERT_EQ(entries(), Lines{"a\tx"});
  const QString question = yomiku::platform::ToQString(
      u8"このファイルは NUL の前までしか読み込んでいません。上書きすると、読み込まなかった "
      "5 バイトは失われます。保存しますか？"_sjis);

  services.confirmAnswers.push_back(false);
  saveTo(scratch / "cut");
  EXPECT_EQ(services.confirmations, std::vector<QString>{question});
  EXPECT_EQ(ReadFileBytes(scratch / "cut"), cut);

  saveTo(scratch / "other");
  EXPECT_EQ(services.confirmations.size(), 1u);
  EXPECT_EQ(ReadFileBytes(scratch / "other"), "a\tx\n");

  services.confirmAnswers.push_back(true);
  saveTo(scratch / "cut");
  EXPECT_EQ(services.confirmations.size(), 2u);
  EXPECT_EQ(ReadFileBytes(scratch / "cut"), "a\tx\n");
  saveTo(scratch / "cut");
  EXPECT_EQ(services.confirmations.size(), 2u);
  EXPECT_TRUE(services.errors.empty());
}

}  // namespace
