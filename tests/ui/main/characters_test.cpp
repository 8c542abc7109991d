// Characters beyond Shift_JIS through the window: shown as themselves, typed
// or pasted into a dictionary whose code can store them, refused where it
// cannot, and written back by a save in the code the settings choose.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/jconvert/hex.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"

using namespace yomiku::literals;
using yomiku::jconvert::test::Hex;
using yomiku::jconvert::test::ToHex;
using yomiku::platform::ToQString;
using Lines = std::vector<std::string>;

namespace {

// Both characters lie above U+FFFF, so a QString holds each as a surrogate pair: U+1F600 is D83D
// DE00, two QChars for one character.
const QString kGrinning = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
const QString kSushi = QString::fromUtf8("\xF0\x9F\x8D\xA3");     // U+1F363

class CharactersTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    form->countPerPage = 20;
  }
  // The answer is queued before the trigger, because the open action asks for its path while it
  // runs. A second call in one test overwrites the same file.
  void open(std::string_view bytes) {
    const std::filesystem::path path = scratch / "migemo-dict";
    WriteFileBytes(path, bytes);
    services.openAnswers.emplace_back(path);
    form->FileOpenMenuItem->trigger();
  }
  // Returns "(none)" when no file exists after the save. The path is the same for each call, so a
  // refused save shows as "(none)" only if no earlier save in the test succeeded; otherwise the
  // older bytes come back.
  std::string saveAndRead() {
    const std::filesystem::path path = scratch / "saved";
    services.saveAnswers.push_back(path);
    form->SaveMenuItem->trigger();
    return std::filesystem::exists(path) ? ReadFileBytes(path) : std::string("(none)");
  }
  // Pastes text into the word box and registers it under the first reading.
  void registerWord(const QString& text) {
    // The selected row decides which entry gets the word, so a page with at least one row must be
    // showing.
    form->wordsYomiListView->selectOnly(0);
    form->registEdit->setText(text);
    form->registWordButton->click();
  }
  QString shownWord(int row, int index) const {
    return ToQString(form->wordsYomiListView->words(row).at(static_cast<std::size_t>(index)));
  }
};

TEST_F(CharactersTest, UtfEightDictionaryShowsTakesAndSavesEmoji) {
  const std::string file = Hex("E3 81 82 09 F0 9F 98 80 0A");  // あ⇥😀↵
  open(file);
  EXPECT_EQ(shownWord(0, 0), kGrinning);
  EXPECT_EQ(saveAndRead(), file);  // unchanged, byte for byte

  registerWord(kSushi);
  EXPECT_EQ(shownWord(0, 1), kSushi);
  EXPECT_EQ(ToHex(saveAndRead()), "E3 81 82 09 F0 9F 98 80 09 F0 9F 8D A3 0A");
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(CharactersTest, ShiftJisDictionaryRefusesAPastedEmoji) {
  // あ, TAB, 亜 and CR LF in Shift_JIS. The entry compared below has the same bytes without the line
  // end.
  open(Hex("82 A0 09 88 9F 0D 0A"));
  registerWord(kSushi);
  EXPECT_EQ(LinesOf(*form->dictList), Lines{Hex("82 A0 09 88 9F")});
  EXPECT_EQ(debugLines().back(),
            std::string(u8"**MESSAGE** Shift_JISにない文字が入っているので受け付けません"_sjis));
}

TEST_F(CharactersTest, SavingAnEmojiAsShiftJisStopsAndWritesNothing) {
  open(Hex("E3 81 82 09 F0 9F 98 80 0A"));
  configForm->CharCodeComboBox->setCurrentIndex(1);  // 常にSJIS
  EXPECT_EQ(saveAndRead(), "(none)");
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(services.errors[0].contains(QStringLiteral("U+1F600")))
      << services.errors[0].toStdString();
  EXPECT_TRUE(services.errors[0].contains(kGrinning));

  // The refused save left the dictionary loaded, so the same entry can now be saved as UTF-8, with
  // its 0A turned into 0D 0A.
  configForm->CharCodeComboBox->setCurrentIndex(4);    // 常にUTF-8
  configForm->ReturnCodeComboBox->setCurrentIndex(1);  // 常にCRLF
  EXPECT_EQ(ToHex(saveAndRead()), "E3 81 82 09 F0 9F 98 80 0D 0A");
  EXPECT_EQ(debugLines().back(), std::string(u8"**MESSAGE** UTF-8, CR+LF"_sjis));
}

TEST_F(CharactersTest, TooManyCharactersBeyondShiftJisLeaveTheLoadedDictionary) {
  open(Hex("E3 81 82 09 F0 9F 98 80 0A"));
  std::string many;
  // One line for each of U+20000 to U+20F9F, 4000 different characters. The four bytes are built
  // by hand: U+20000 gives F0 A0 80 80.
  for (char32_t c = 0x20000; c < 0x20000 + 4000; ++c) {
    many += "a\t";
    many += static_cast<char>(0xF0 | (c >> 18));
    many += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
    many += '\n';
  }
  open(many);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(services.errors[0].contains(QStringLiteral("4000")))
      << services.errors[0].toStdString();
  // Entries are held in Shift_JIS form even for a UTF-8 file: あ is 82 A0, and 😀 stands as F0 40.
  // The next check shows that this code still reads as 😀 after the failed load.
  EXPECT_EQ(LinesOf(*form->dictList), Lines{Hex("82 A0 09 F0 40")});
  EXPECT_EQ(shownWord(0, 0), kGrinning);
}

}  // namespace
