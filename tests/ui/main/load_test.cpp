// Opening a dictionary through the File menu: the dialog, the debug lines,
// the beeps, the codes kept for the next save, and the failures that must
// leave the dictionary on screen as it was.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/qt/error_box.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"

using namespace yomiku::literals;
using yomiku::platform::FromQStringLossy;
using yomiku::platform::ToQString;

namespace {

using Strings = std::vector<std::string>;

class LoadTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form->countPerPage = 20;
  }

  // Opens the file through the menu, the dialog answering with its path.
  void open(const std::filesystem::path& path) {
    services.openAnswers.emplace_back(path);
    form->FileOpenMenuItem->trigger();
  }
  std::filesystem::path write(std::string_view name, std::string_view bytes) {
    const std::filesystem::path path = scratch / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  Strings entries() const { return LinesOf(*form->dictList); }
  Strings captions() const {
    Strings list;
    for (int row = 0; row < form->wordsYomiListView->rows(); ++row) {
      list.push_back(form->wordsYomiListView->caption(row));
    }
    return list;
  }
  static Strings messages(std::initializer_list<std::string_view> texts) {
    Strings lines;
    for (std::string_view text : texts) lines.push_back(std::string(u8"**MESSAGE** "_sjis) += text);
    return lines;
  }
};

TEST_F(LoadTest, OpensAnEucFileAndShowsItsFirstPage) {
  // "かん⇥感↵↵あ⇥亜↵" in EUC-JP with LF, an empty line in the middle.
  open(write("migemo-dict", "\xa4\xab\xa4\xf3\t\xb4\xb6\n\n\xa4\xa2\t\xb0\xa1\n"));
  EXPECT_EQ(form->charCode, yomiku::jconvert::ccEuc);
  EXPECT_EQ(form->returnCode, yomiku::jconvert::rcLf);
  EXPECT_EQ(entries(), (Strings{std::string(u8"あ\t亜"_sjis), std::string(u8"かん\t感"_sjis)}));
  EXPECT_EQ(form->topIndex, 0);
  EXPECT_EQ(captions(), (Strings{std::string(u8"あ"_sjis), std::string(u8"かん"_sjis)}));
  EXPECT_EQ(form->wordsYomiListView->words(1), Strings{std::string(u8"感"_sjis)});
  EXPECT_EQ(debugLines(),
            messages({u8"ファイル読み込み中"_sjis, u8"完了"_sjis, u8"文字コード変換"_sjis,
                      "EUC-JP, LF", u8"完了"_sjis, u8"ソート中"_sjis, u8"ソート完了"_sjis,
                      u8"チェック中"_sjis, u8"空行読み飛ばし"_sjis, u8"チェック完了"_sjis}));
  EXPECT_EQ(services.questionBeeps, 1);
  EXPECT_EQ(services.busyDepth, 0);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(LoadTest, LongCheckPassReachesThePaneInOneGoAndBeepsOnce) {
  // Blank lines, then one reading on many lines: a line of the check pass
  // for each but the last.
  constexpr int kLines = 2000;
  std::string bytes(kLines, '\n');
  std::string joined = "a";
  for (int i = 1000; i < 1000 + kLines; ++i) {
    bytes += "a\t" + std::to_string(i) + "\n";
    joined += "\t" + std::to_string(i);
  }
  Strings expected =
      messages({u8"ファイル読み込み中"_sjis, u8"完了"_sjis, u8"文字コード変換"_sjis, "ASCII, LF",
                u8"完了"_sjis, u8"ソート中"_sjis, u8"ソート完了"_sjis, u8"チェック中"_sjis});
  expected.insert(expected.end(), kLines, messages({u8"空行読み飛ばし"_sjis}).front());
  expected.insert(expected.end(), kLines - 1, messages({u8"行の結合[a]"_sjis}).front());
  expected.push_back(messages({u8"チェック完了"_sjis}).front());

  int paneChanges = 0;
  QObject::connect(form->forDebugMemo->document(), &QTextDocument::contentsChange,
                   [&] { ++paneChanges; });
  open(write("migemo-dict", bytes));
  EXPECT_EQ(entries(), Strings{joined});
  EXPECT_EQ(debugLines(), expected);
  // The two lines of reading the file, then the whole pass at once.
  EXPECT_EQ(paneChanges, 3);
  EXPECT_EQ(services.questionBeeps, 1);
}

TEST_F(LoadTest, CancelledDialogChangesNothing) {
  form->dictList->add("a\tx");
  services.openAnswers.emplace_back(std::nullopt);
  form->FileOpenMenuItem->trigger();
  EXPECT_EQ(services.openDialogs, 1);
  EXPECT_EQ(entries(), Strings{"a\tx"});
  EXPECT_TRUE(debugLines().empty());
  EXPECT_EQ(services.busyDepth, 0);
}

TEST_F(LoadTest, SecondLoadReplacesTheFirstAndStartsAtItsFirstEntry) {
  std::string first;
  for (int i = 10; i < 60; ++i) first += "a" + std::to_string(i) + "\tx\r\n";
  open(write("first", first));
  form->topIndex = 30;
  form->ShowPage();
  form->wordsYomiListView->selectOnly(2);
  form->wordsListBox->setCurrentRow(0);  // as the user clicks the word
  ASSERT_EQ(form->fixWordsEdit->text(), QStringLiteral("x"));
  form->registEdit->setText(QStringLiteral("typed"));

  open(write("second", "b\ty\rc\tz\r"));
  EXPECT_EQ(entries(), (Strings{"b\ty", "c\tz"}));
  EXPECT_EQ(form->returnCode, yomiku::jconvert::rcCr);
  EXPECT_EQ(form->charCode, yomiku::jconvert::ccAscii);
  EXPECT_EQ(form->topIndex, 0);
  EXPECT_EQ(captions(), (Strings{"b", "c"}));
  // Nothing of the first dictionary stays in view; what the user typed does.
  EXPECT_EQ(form->wordsYomiListView->selectedRow(), -1);
  EXPECT_EQ(form->wordsListBox->itemCount(), 0);
  EXPECT_TRUE(form->yomiCaptionPanel->text().isEmpty());
  EXPECT_TRUE(form->fixWordsEdit->text().isEmpty());
  EXPECT_EQ(form->registEdit->text(), QStringLiteral("typed"));
}

TEST_F(LoadTest, FileThatCannotBeOpenedChangesNothing) {
  open(write("migemo-dict", "a\tx\r\n"));
  const std::size_t linesBefore = debugLines().size();
  const struct {
    const char* name;
    std::filesystem::path path;
  } cases[] = {{"missing", scratch / "no such file"}, {"a folder", scratch.path()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.errors.clear();
    open(c.path);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0],
              ToQString(yomiku::platform::ErrorBoxText(yomiku::platform::FormatMessage(
                  u8"ファイル %s は開けません"_sjis, yomiku::platform::PathForMessage(c.path)))));
    EXPECT_EQ(entries(), Strings{"a\tx"});
    EXPECT_EQ(form->charCode, yomiku::jconvert::ccAscii);
    EXPECT_EQ(form->returnCode, yomiku::jconvert::rcCrLf);
    EXPECT_EQ(captions(), Strings{"a"});
    EXPECT_EQ(services.busyDepth, 0);  // the cursor comes back after the error too
  }
  // Only the first line of each attempt was written.
  const Strings lines = debugLines();
  EXPECT_EQ(Strings(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end()),
            messages({u8"ファイル読み込み中"_sjis, u8"ファイル読み込み中"_sjis}));
}

TEST_F(LoadTest, FileWithoutEntriesClearsTheViewOfTheOldOne) {
  open(write("migemo-dict", "a\tx\r\n"));
  form->wordsYomiListView->selectOnly(0);
  ASSERT_EQ(FromQStringLossy(form->yomiCaptionPanel->text()), "a");

  open(write("empty", ""));
  EXPECT_EQ(form->dictList->count(), 0);
  EXPECT_EQ(form->wordsYomiListView->rows(), 0);
  EXPECT_EQ(form->wordsListBox->itemCount(), 0);
  EXPECT_TRUE(form->yomiCaptionPanel->text().isEmpty());
  EXPECT_EQ(debugLines().back(),
            messages({u8"調べられてないか、辞書が読み込まれてないので調べない"_sjis}).front());

  // Blank lines only: one stays, shown as a row of its own.
  open(write("blank", "\r\n\r\n"));
  EXPECT_EQ(entries(), Strings{""});
  EXPECT_EQ(captions(), Strings{""});
  EXPECT_EQ(services.questionBeeps, 1);
}

// UTF-16 and binary files are refused with a message that names the file,
// and the dictionary on screen stays.
TEST_F(LoadTest, Utf16AndBinaryFilesAreRefusedAndLeaveTheDictionary) {
  open(write("migemo-dict", "a\tx\r\n"));
  const struct {
    const char* name;
    std::string bytes;
    std::string_view why;
  } cases[] = {
      {"utf16", std::string("\xFF\xFE\x42\x30\x09\x00\x9C\x4E\x0A\x00", 10),
       u8"UTF-16LE のファイルは読み込めません。iconv -f UTF-16 -t UTF-8 元のファイル > "
       "新しいファイル で UTF-8 にしてから読み込んでください"_sjis},
      {"binary", std::string("\x01\x02\xff\n\x80\x81", 6),
       u8"バイナリファイルのようなので読み込みません（1 バイト目が 0x01）"_sjis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.errors.clear();
    const std::filesystem::path path = write(c.name, c.bytes);
    open(path);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0],
              ToQString(yomiku::platform::ErrorBoxText(
                  yomiku::platform::FormatMessage(u8"ファイル %s: "_sjis,
                                                  yomiku::platform::PathForMessage(path)) +
                  std::string(c.why))));
    EXPECT_EQ(entries(), Strings{"a\tx"});
    EXPECT_EQ(form->charCode, yomiku::jconvert::ccAscii);
    EXPECT_EQ(captions(), Strings{"a"});
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
  }
}

// Text and then a NUL: what precedes it loads, and a box says where the
// text ended and how much was left out.
TEST_F(LoadTest, TextCutAtANulLoadsAndSaysWhereItEnded) {
  open(write("cut", std::string("b\ty\na\tx\n\0\0c\tz\n", 14)));
  EXPECT_EQ(entries(), (Strings{"a\tx", "b\ty"}));
  const std::string message(
      u8"9 バイト目に NUL (0x00) があるので、その前の 8 バイトだけを読み込みました。"
      "NUL から後の 6 バイトは読み込んでいません"_sjis);
  ASSERT_EQ(services.informations.size(), 1u);
  EXPECT_EQ(services.informations[0], ToQString(message));
  EXPECT_EQ(debugLines()[2], messages({message})[0]);
  EXPECT_TRUE(services.errors.empty());

  open(write("whole", "a\tx\n"));
  EXPECT_EQ(services.informations.size(), 1u);
}

}  // namespace
