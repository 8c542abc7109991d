// The settings file through the forms: what the first start and the first
// close write, how values are read into the dialog and applied, and what a
// file that cannot be read or written does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <cerrno>
#include <functional>

#include <unistd.h>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/qt/error_box.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/forms_fixture.h"

using namespace yomiku::literals;
using yomiku::platform::ToQString;

namespace {

// Byte for byte what a close writes after a start on an empty settings file. It holds no [Window]
// section, since that depends on the screen; the tests put one before or after it.
const std::filesystem::path kFirstClose =
    std::filesystem::path(YOMIKU_TEST_DATA_DIR) / "../../platform/data/first_close.ini";

// The path is made absolute because the boxes name the file that way, even when settingsFile is
// relative. The pattern must hold one %s.
QString errorText(std::string_view pattern, const std::filesystem::path& path) {
  return ToQString(yomiku::platform::ErrorBoxText(yomiku::platform::FormatMessage(
      pattern, yomiku::platform::PathForMessage(std::filesystem::absolute(path)))));
}

struct SettingsTest : FormsTest {
  // Starts over with the settings file holding bytes.
  void startWith(std::string_view bytes) {
    // The forms are already up when a test body begins, and their close writes the settings file.
    // Writing bytes before this close would lose them.
    closeForms();
    WriteFileBytes(settingsFile, bytes);
    startForms();
  }
  // What the close writes.
  std::string closeAndRead() {
    closeForms();
    return ReadFileBytes(settingsFile);
  }
  // Looks configForm up at each call, so after a restart it gives the dialog of the new run.
  TconfigForm& c() { return *configForm; }
};

TEST_F(SettingsTest, FirstStartCreatesAnEmptyFileAndFirstCloseWritesEveryKey) {
  // The first start leaves zero bytes and writes no default; the keys come only with the close.
  ASSERT_TRUE(std::filesystem::exists(settingsFile));
  EXPECT_EQ(std::filesystem::file_size(settingsFile), 0u);
  EXPECT_TRUE(services.errors.empty());
  EXPECT_EQ(form->countPerPage, 20);
  EXPECT_FALSE(form->wordsYomiListView->gridLines());
  for (QWidget* w : std::initializer_list<QWidget*>{form->wordsYomiListView, form->wordsListBox,
                                                    form->yomiCaptionPanel}) {
    EXPECT_EQ(w->font().family(), ToQString(u8"ＭＳ ゴシック"_sjis));
    EXPECT_EQ(w->font().pointSize(), 9);
  }
  EXPECT_EQ(c().ptpxLabel->text(), QStringLiteral("pt"));
  const std::string expected = ReadFileBytes(kFirstClose);
  ASSERT_FALSE(expected.empty());
  // The window's place follows the seventeen keys in a section of its own.
  const QRect outer = form->frameGeometry();
  // The outer frame was read while the window was still up. [Window] comes last here because the
  // file had no such section; when the file already has one, it keeps its place, as the next test
  // shows.
  EXPECT_EQ(closeAndRead(), expected + "[Window]\r\nLeft=" + std::to_string(outer.left()) +
                                "\r\nTop=" + std::to_string(outer.top()) +
                                "\r\nWidth=" + std::to_string(outer.width()) + "\r\nHeight=" +
                                std::to_string(outer.height()) + "\r\nMaximized=0\r\n\r\n");
}

TEST_F(SettingsTest, WindowComesBackWhereItWasWhenThatIsOnAScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // In the off-screen case the size is kept and the window is centred. QRect::center() lies (400 -
  // 1) / 2 = 199 right of the left edge and (300 - 1) / 2 = 149 below the top, hence the
  // QPoint(199, 149). A width of 5 or "wide" discards the whole section, the valid Left=30
  // included, while a section with only a size keeps the designed corner 188, 98.
  const struct {
    const char* what;
    std::string section;
    QRect placed;  // empty: the designed place and size
    bool maximized;
  } cases[] = {
      {"kept", "Left=30\r\nTop=40\r\nWidth=400\r\nHeight=300\r\n", {30, 40, 400, 300}, false},
      {"keys in any case",
       "left=30\r\nTOP=40\r\nwidth=400\r\nheight=300\r\n",
       {30, 40, 400, 300},
       false},
      {"off every screen",
       "Left=-9000\r\nTop=40\r\nWidth=400\r\nHeight=300\r\n",
       {screen.center() - QPoint(199, 149), QSize(400, 300)},
       false},
      {"too small to be meant", "Left=30\r\nTop=40\r\nWidth=5\r\nHeight=300\r\n", {}, false},
      {"not a number", "Left=30\r\nTop=40\r\nWidth=wide\r\nHeight=300\r\n", {}, false},
      {"a size only", "Width=400\r\nHeight=300\r\n", {188, 98, 400, 300}, false},
      {"maximized",
       "Left=30\r\nTop=40\r\nWidth=400\r\nHeight=300\r\nMaximized=1\r\n",
       {30, 40, 400, 300},
       true},
  };
  // The loop variable hides the c() accessor, so the dialog cannot be reached by that name inside
  // this loop.
  for (const auto& c : cases) {
    // The close inside startWith writes the previous case's window to the file, and the new bytes
    // then replace it, so no case sees another's values.
    startWith("[Window]\r\n" + c.section);
    const QRect designed(188, 98, 542, 585);
    EXPECT_EQ(form->isMaximized(), c.maximized) << c.what;
    // A maximized window has the screen's size; its own is for later.
    if (c.maximized) continue;
    // A case that gives {} holds a null QRect, for which isEmpty() is true, and so expects the
    // designed rectangle.
    EXPECT_EQ(form->frameGeometry(), c.placed.isEmpty() ? designed : c.placed) << c.what;
  }
  // What was read is written back, and the other settings are not touched.
  startWith("[Window]\r\nLeft=30\r\nTop=40\r\nWidth=400\r\nHeight=300\r\n");
  // [Window] was read first and stays first, with the other keys added after it. Maximized=0 is
  // written although the file did not have it.
  EXPECT_EQ(closeAndRead(),
            "[Window]\r\nLeft=30\r\nTop=40\r\nWidth=400\r\nHeight=300\r\nMaximized=0\r\n\r\n" +
                ReadFileBytes(kFirstClose));
  // A maximized window keeps its place for when it is restored.
  const std::string maximized =
      "[Window]\r\nLeft=30\r\nTop=40\r\nWidth=400\r\nHeight=300\r\nMaximized=1\r\n\r\n";
  startWith(maximized);
  // The 400 by 300 written here is the restored size, not the size the window has on screen while
  // maximized.
  EXPECT_EQ(closeAndRead(), maximized + ReadFileBytes(kFirstClose));
}

TEST_F(SettingsTest, ValuesAreReadBoundedAppliedAndWrittenBack) {
  const struct {
    const char* what;
    std::string file;
    // Gets both forms, because a value has to arrive in the dialog's control and also take effect
    // in the main window. It runs while the forms are up.
    std::function<void(TconfigForm&, TmainForm&)> check;
    std::string written;  // a part of the text the close writes
  } cases[] = {
      {"page size below the bounds", "[General]\r\nCountPerPage=5\r\n",
       [](TconfigForm& c, TmainForm& m) {
         // The dialog shows the bounded value too, not the 5 from the file. The bounds are 10 and
         // 100, so the next case turns 500 into 100.
         EXPECT_EQ(c.countPerPageSpinEditEx->edit()->text(), QStringLiteral("10"));
         EXPECT_EQ(m.countPerPage, 10);
       },
       "CountPerPage=10\r\n"},
      {"page size above the bounds", "[General]\r\nCountPerPage=500\r\n",
       [](TconfigForm&, TmainForm& m) { EXPECT_EQ(m.countPerPage, 100); }, "CountPerPage=100\r\n"},
      {"key and section in lower case", "[general]\r\ncountperpage=30\r\n",
       [](TconfigForm&, TmainForm& m) { EXPECT_EQ(m.countPerPage, 30); },
       "[general]\r\nCountPerPage=30\r\n"},
      {"a word is no boolean", "[General]\r\nShowGridLine=true\r\n",
       [](TconfigForm& c, TmainForm& m) {
         // Text that is not a number counts as false, and the close then replaces the word with 0.
         EXPECT_FALSE(c.showGridLineCheckBox->isChecked());
         EXPECT_FALSE(m.wordsYomiListView->gridLines());
       },
       "ShowGridLine=0\r\n"},
      {"any number but 0 is true", "[General]\r\nShowGridLine=2\r\n",
       [](TconfigForm&, TmainForm& m) { EXPECT_TRUE(m.wordsYomiListView->gridLines()); },
       "ShowGridLine=1\r\n"},
      {"index outside the list", "[General]\r\nDefaultCharSet=7\r\nDefaultReturnCode=-3\r\n",
       [](TconfigForm& c, TmainForm&) {
         // Both 7 and -3 end as -1, which is no selection in a QComboBox. The close writes that
         // -1, so the number from the file is not kept.
         EXPECT_EQ(c.CharCodeComboBox->currentIndex(), -1);
         EXPECT_EQ(c.ReturnCodeComboBox->currentIndex(), -1);
       },
       "DefaultCharSet=-1\r\nDefaultReturnCode=-1\r\n"},
      {"negative size is pixels", "[Font]\r\nFontSize=-14\r\n",
       [](TconfigForm& c, TmainForm& m) {
         // The sign of FontSize chooses the unit: -14 gives 14 pixels and a positive 12 gives 12
         // points. The sign is kept when the value is written back.
         EXPECT_EQ(m.wordsListBox->font().pixelSize(), 14);
         EXPECT_EQ(m.yomiCaptionPanel->font().pixelSize(), 14);
         EXPECT_EQ(c.ptpxLabel->text(), QStringLiteral("px"));
       },
       "FontSize=-14\r\n"},
      {"size above the bounds", "[Font]\r\nFontSize=30\r\n",
       [](TconfigForm&, TmainForm& m) { EXPECT_EQ(m.wordsYomiListView->font().pointSize(), 24); },
       "FontSize=24\r\n"},
      {"empty face leaves the faces", "[Font]\r\nFontName=\r\nFontSize=12\r\n",
       [](TconfigForm& c, TmainForm& m) {
         // An empty face is kept as the setting and written back empty, but the widgets stay on
         // their default face. The size is still applied.
         EXPECT_EQ(c.fontNameComboBox->currentText(), QString());
         EXPECT_EQ(m.wordsListBox->font().family(), ToQString(u8"ＭＳ ゴシック"_sjis));
         EXPECT_EQ(m.wordsListBox->font().pointSize(), 12);
       },
       "[Font]\r\nFontName=\r\nFontSize=12\r\n"},
      {"colours in decimal and hexadecimal",
       "[Color]\r\nColorOddLine=255\r\nColorEvenLine=$00FF00\r\nColorYomi=1\r\n",
       [](TconfigForm& c, TmainForm&) {
         // A leading $ marks hexadecimal: $00FF00 is 0xFF00, or 65280, and the close writes it in
         // decimal.
         EXPECT_EQ(c.colorOddLineLabel->color(), 255u);
         EXPECT_EQ(c.colorEvenLineLabel->color(), 0xFF00u);
         EXPECT_TRUE(c.colorYomiListCheckBox->isChecked());
       },
       // replaced in place
       "[Color]\r\nColorOddLine=255\r\nColorEvenLine=65280\r\nColorYomi=1\r\n"},
      {"unknown sections and keys survive", "[Mine]\r\nkeep=me\r\n[General]\r\nOther=1\r\n",
       [](TconfigForm&, TmainForm&) {}, "[Mine]\r\nkeep=me\r\n\r\n[General]\r\nOther=1\r\n"},
  };
  // Named k and not c, because the body needs the c() accessor.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    startWith(k.file);
    // Has to come before closeAndRead(), since the check reads the live controls.
    k.check(c(), *form);
    EXPECT_TRUE(services.errors.empty());
    const std::string written = closeAndRead();
    EXPECT_NE(written.find(k.written), std::string::npos) << written;
  }
}

TEST_F(SettingsTest, StartUpRewritesWhatItReadAndDropsComments) {
  // The comments go, and so does the key standing before the first section. The empty [Font]
  // stays, and a blank line follows each section. No defaults are added at this point.
  startWith(";x\r\nbefore=section\r\n[General]\r\n; note\r\nCountPerPage=33\r\n\r\n[Font]\r\n");
  EXPECT_EQ(ReadFileBytes(settingsFile), "[General]\r\nCountPerPage=33\r\n\r\n[Font]\r\n\r\n");
}

TEST_F(SettingsTest, GarbageHugeLinesAndNulGiveDefaults) {
  std::string garbage = "[General]\r\nCountPerPage=";
  // A million nines fit no integer type. The result is the default 20, not the upper bound 100
  // that a merely large value such as 500 gets.
  garbage += std::string(1 << 20, '9');
  garbage += "\r\n[Font]\r\nFontSize=-7";
  // Added as a char, because a NUL inside a string literal would end the text being appended.
  // FontSize=-7 stands right before it and is still read; the CountPerPage=50 after it is not.
  garbage += '\0';
  garbage += "\r\n[General]\r\nCountPerPage=50\r\n";
  // 37 is odd, so i * 37 % 256 passes through every byte value once in each 256 steps, here 16
  // times over. The bytes are the same on every run.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>(i * 37 % 256);
  startWith(garbage);
  EXPECT_TRUE(services.errors.empty());
  EXPECT_EQ(form->countPerPage, 20);
  EXPECT_EQ(c().fontSizeSpinEditEx->Value(), -7);
  const std::string written = closeAndRead();
  EXPECT_NE(written.find("CountPerPage=20\r\n"), std::string::npos);
  EXPECT_NE(written.find("FontSize=-7\r\n"), std::string::npos);
}

// The rewrite at start keeps only what was read; what followed the NUL (here
// a section of the user's own) survives in the copy.
TEST_F(SettingsTest, FileNotReadWholeIsCopiedBesideItBeforeTheRewriteAndToldOnce) {
  constexpr char kBytes[] = "[General]\r\nCountPerPage=30\r\n\0\r\n[Mine]\r\nKeep=1\r\n";
  // The explicit length keeps the NUL in the middle; a string built from the pointer alone would
  // stop there. The - 1 drops only the literal's own terminator.
  const std::string bytes(kBytes, sizeof kBytes - 1);
  startWith(bytes);
  // The suffix is added to the whole file name and does not replace its extension.
  const std::filesystem::path copy = settingsFile.native() + ".bak";
  EXPECT_EQ(ReadFileBytes(copy), bytes);
  EXPECT_EQ(ReadFileBytes(settingsFile), "[General]\r\nCountPerPage=30\r\n\r\n");
  EXPECT_EQ(form->countPerPage, 30);
  const auto shown = [](const std::filesystem::path& p) {
    return yomiku::platform::PathForMessage(std::filesystem::absolute(p));
  };
  // Each FormatMessage call fills one %s: the inner one puts in the settings file and leaves the
  // second %s for the copy.
  EXPECT_EQ(
      services.informations,
      std::vector<QString>{ToQString(yomiku::platform::FormatMessage(
          yomiku::platform::FormatMessage(
              u8"設定ファイル %s は最後まで読めなかったので、書き直す前に元の内容を %s に残しました"_sjis,
              shown(settingsFile)),
          shown(copy)))});
  EXPECT_TRUE(services.errors.empty());
  // The file rewritten above now reads to its end, so another start and close neither tell the
  // user again nor overwrite the copy with the shortened text.
  closeForms();
  startForms();
  closeForms();
  EXPECT_EQ(services.informations.size(), 1u);
  EXPECT_EQ(ReadFileBytes(copy), bytes);
}

TEST_F(SettingsTest, FileNotReadWholeIsNotRewrittenWithoutItsCopy) {
  closeForms();
  const std::filesystem::path copy = settingsFile.native() + ".bak";
  // The folder is not empty, so a rename cannot replace it either.
  std::filesystem::create_directories(copy / "inside");  // no file can take its name
  // The \x01 makes the file count as not read whole, yet the 30 before it is still taken.
  const std::string bytes("[General]\r\nCountPerPage=30\x01\r\n[Mine]\r\nKeep=1\r\n");
  WriteFileBytes(settingsFile, bytes);
  startForms();
  EXPECT_EQ(form->countPerPage, 30);
  const QString cannotCopy =
      ToQString(yomiku::platform::ErrorBoxText(yomiku::platform::FileFailureMessage(
          u8"ファイル %s を作成できません"_sjis, yomiku::platform::PathForMessage(copy), EISDIR)));
  EXPECT_EQ(services.errors, std::vector<QString>{cannotCopy});
  // The refusal holds for the close as well: it leaves the file alone and shows no second box.
  closeForms();
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(services.informations.empty());
  EXPECT_EQ(ReadFileBytes(settingsFile), bytes);
}

// A pasted face name may hold line breaks or a NUL; written as it is, it
// would add lines of its own to the file or cut off everything after it.
TEST_F(SettingsTest, FaceNameWithALineBreakOrNulKeepsTheFileWhole) {
  for (const QString& bad :
       {QStringLiteral("Foo\n[General]\nCountPerPage=99"), QStringLiteral("Foo\rCountPerPage=99"),
        QStringLiteral("Foo") + QChar(0)}) {
    SCOPED_TRACE(bad.toStdString());
    // The old face Foo has to be in the file, because a face name that cannot be written leaves
    // the previous value standing.
    startWith("[Font]\r\nFontName=Foo\r\nFontSize=12\r\n");
    c().fontNameComboBox->setEditText(bad);
    const std::string written = closeAndRead();
    // The search is for a char; the string literal "\0" would be an empty needle, which is found
    // in any text.
    EXPECT_EQ(written.find('\0'), std::string::npos);
    EXPECT_NE(written.find("[Font]\r\nFontName=Foo\r\nFontSize=12\r\n"), std::string::npos)
        << written;
    // A key from outside [Font] shows that the write went on past the face name.
    EXPECT_NE(written.find("ColorEmptyLine=-2147483643\r\n"), std::string::npos) << written;
    // Catches an added CountPerPage line whichever line break brought it in.
    EXPECT_EQ(written.find("=99"), std::string::npos) << written;
  }
}

TEST_F(SettingsTest, CancelKeepsTheScreenButTheCloseWritesTheControls) {
  startWith("[General]\r\nShowGridLine=1\r\n");
  c().showGridLineCheckBox->setChecked(false);
  // Cancel does not put the check box back. The close reads the controls and not what is on
  // screen, so the cleared box is what reaches the file.
  c().CancelBitBtn2Click();
  EXPECT_TRUE(form->wordsYomiListView->gridLines());
  EXPECT_NE(closeAndRead().find("ShowGridLine=0\r\n"), std::string::npos);
}

TEST_F(SettingsTest, FileThatCannotBeWrittenIsReportedOnceAtStart) {
  closeForms();
  std::filesystem::remove(settingsFile);
  WriteFileBytes(scratch / "plain", "a file, not a folder");
  // A path below a regular file can be neither opened nor created. It is set while the forms are
  // down, so that the next start uses it.
  settingsFile = scratch / "plain" / "yomiku.ini";
  startForms();
  const QString cannotCreate = errorText(u8"ファイル %s を作成できません"_sjis, settingsFile);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], cannotCreate);
  // Everything was read and applied before the failure.
  EXPECT_EQ(form->countPerPage, 20);
  EXPECT_EQ(form->wordsYomiListView->font().pointSize(), 9);
  // The close tries again, and tells the same failure only in the debug pane.
  form->close();
  // form->close() and not closeForms() is called above, because the debug pane is read right after
  // it.
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(debugLines().back(),
            std::string(u8"**MESSAGE** "_sjis) +
                yomiku::platform::FormatMessage(
                    u8"ファイル %s を作成できません"_sjis,
                    yomiku::platform::PathForMessage(std::filesystem::absolute(settingsFile))));
  closeForms();
  EXPECT_EQ(services.errors.size(), 1u);
}

// The close writes the settings as usual; a folder in the file's place cannot
// be replaced, so that write fails too, and the folder is left as it was.
TEST_F(SettingsTest, FileThatCannotBeReadIsReportedAndLeftWhenItCannotBeReplaced) {
  closeForms();
  std::filesystem::remove(settingsFile);
  std::filesystem::create_directory(settingsFile);
  // With a file inside, the folder cannot be replaced by a rename or removed as an empty one.
  WriteFileBytes(settingsFile / "inside", "kept");
  startForms();
  const QString cannotOpen = errorText(u8"ファイル %s は開けません"_sjis, settingsFile);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], cannotOpen);
  EXPECT_EQ(form->countPerPage, 20);
  EXPECT_EQ(c().countPerPageSpinEditEx->Value(), 20);
  EXPECT_FALSE(form->wordsYomiListView->gridLines());
  EXPECT_EQ(form->wordsListBox->font().pointSize(), 9);
  closeForms();
  // The start failed to open the file and the close fails to create it. These are different
  // failures, so the second gets a box of its own.
  ASSERT_EQ(services.errors.size(), 2u);
  EXPECT_EQ(services.errors[1], errorText(u8"ファイル %s を作成できません"_sjis, settingsFile));
  EXPECT_TRUE(std::filesystem::is_directory(settingsFile));
  EXPECT_EQ(ReadFileBytes(settingsFile / "inside"), "kept");
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndTheCloseWritesThisRunsSettings) {
  // Mode bits do not stop root, so the failure this test needs would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file of any mode";
  closeForms();
  WriteFileBytes(settingsFile, "[General]\r\nCountPerPage=50\r\n");
  // Replaces the whole mode, leaving the owner write permission only, so that opening the file for
  // reading fails.
  std::filesystem::permissions(settingsFile, std::filesystem::perms::owner_write);
  startForms();
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], errorText(u8"ファイル %s は開けません"_sjis, settingsFile));
  EXPECT_EQ(form->countPerPage, 20);
  // 30 is neither the default 20 nor the file's 50, so finding it after the close shows that it
  // came from the control.
  c().countPerPageSpinEditEx->setValue(30);
  closeForms();
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_NE(ReadFileBytes(settingsFile).find("CountPerPage=30\r\n"), std::string::npos);
}

TEST_F(SettingsTest, ReadOnlyFileIsReadAndLeftAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes a file of any mode";
  closeForms();
  const std::string frozen = "[General]\r\nCountPerPage=50\r\n";
  WriteFileBytes(settingsFile, frozen);
  std::filesystem::permissions(settingsFile, std::filesystem::perms::owner_read);
  startForms();
  // Reading works and the value is applied; only the rewrite at start fails, which gives the
  // single box below.
  EXPECT_EQ(form->countPerPage, 50);
  const QString cannotCreate = errorText(u8"ファイル %s を作成できません"_sjis, settingsFile);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0], cannotCreate);
  closeForms();
  // The close meets the same failure again and opens no second box.
  EXPECT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(ReadFileBytes(settingsFile), frozen);
}

}  // namespace
