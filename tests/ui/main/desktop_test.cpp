// The window on a Linux desktop: a dictionary dropped on it or named on the
// command line opens, the usual shortcuts reach the File menu, and the save
// dialog starts at the file in hand.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "jconvert/sjis_literal.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/qt/error_box.h"
#include "platform/qt/sjis_qstring.h"
#include "tests/support/entry_lines.h"
#include "tests/support/forms_fixture.h"
#include "tests/support/key_input.h"
#include "ui/main/preloaded_dictionary.h"

using namespace yomiku::literals;
using Lines = std::vector<std::string>;

namespace {

class DesktopTest : public FormsTest {
 protected:
  std::filesystem::path write(std::string_view name, std::string_view bytes) {
    const std::filesystem::path path = scratch / name;
    WriteFileBytes(path, bytes);
    return path;
  }
  Lines entries() const { return LinesOf(*form->dictList); }

  // Drags data onto target and drops it there, as the window system does;
  // true when the drag was taken.
  static bool drop(QWidget* target, QMimeData* data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QApplication::processEvents();
    return dropped.isAccepted();
  }
  static QMimeData* filesData(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    // File managers send the names as text too.
    data->setText(urls.isEmpty() ? QString() : urls.constFirst().toString());
    return data;
  }
};

TEST_F(DesktopTest, FileDroppedOnTheListsOrAnEditBoxOpensIt) {
  const auto first = write("migemo-dict", "b\ty\na\tx\n");
  const auto second = write("second.migemo-dict", "c\tz\n");
  std::unique_ptr<QMimeData> data(filesData({QUrl::fromLocalFile(QString::fromStdString(first))}));
  ASSERT_TRUE(drop(form, data.get()));
  EXPECT_EQ(entries(), (Lines{"a\tx", "b\ty"}));
  EXPECT_EQ(form->currentFile, first);
  EXPECT_EQ(services.openDialogs, 0);

  // An edit box would take the name as text; the file wins.
  data.reset(filesData({QUrl::fromLocalFile(QString::fromStdString(second))}));
  ASSERT_TRUE(drop(form->registEdit, data.get()));
  EXPECT_EQ(entries(), Lines{"c\tz"});
  EXPECT_TRUE(form->registEdit->text().isEmpty());
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(DesktopTest, DragsThatAreNotOneFileAreLeftToTheControls) {
  const auto file = write("migemo-dict", "a\tx\n");
  const QUrl local = QUrl::fromLocalFile(QString::fromStdString(file));
  std::unique_ptr<QMimeData> two(filesData({local, local}));
  EXPECT_FALSE(drop(form, two.get()));
  std::unique_ptr<QMimeData> web(
      filesData({QUrl(QStringLiteral("https://example.org/migemo-dict"))}));
  EXPECT_FALSE(drop(form, web.get()));
  // Plain text still goes into an edit box.
  auto text = std::make_unique<QMimeData>();
  text->setText(QStringLiteral("abc"));
  EXPECT_TRUE(drop(form->registEdit, text.get()));
  EXPECT_EQ(form->registEdit->text(), QStringLiteral("abc"));
  EXPECT_EQ(form->dictList->count(), 0);
  EXPECT_TRUE(form->currentFile.empty());
}

TEST_F(DesktopTest, GivenFileThatCannotBeReadLeavesTheWindowAsItWas) {
  form->OpenGivenFile(write("migemo-dict", "a\tx\n"));
  const std::filesystem::path missing = scratch / "missing-dict";
  form->OpenGivenFile(missing);
  ASSERT_EQ(services.errors.size(), 1u);
  // The load's own message, as after the open dialog.
  EXPECT_EQ(
      services.errors[0],
      yomiku::platform::ToQString(yomiku::platform::ErrorBoxText(yomiku::platform::FormatMessage(
          u8"ファイル %s は開けません"_sjis, yomiku::platform::PathForMessage(missing)))));
  EXPECT_EQ(entries(), Lines{"a\tx"});
  EXPECT_EQ(form->currentFile, scratch / "migemo-dict");
}

// A file named on the command line is read and loaded while the window is
// made; taking that result leaves the window as opening the file would, the
// pane's lines, the beep and a failure's message included.
TEST_F(DesktopTest, PreloadedFileOpensAsTheFileItself) {
  const auto file = write("migemo-dict", "b\ty\n\na\tx\na\tz\n");
  form->OpenGivenFile(file);
  const Lines opened = entries();
  const QString pane = form->forDebugMemo->toPlainText();
  const int beeps = services.questionBeeps;
  ASSERT_EQ(opened, (Lines{"a\tx\tz", "b\ty"}));
  ASSERT_GT(beeps, 0);

  form->forDebugMemo->clear();
  form->dictList->clear();
  PreloadedDictionary preloaded(file);
  form->OpenGivenFile(file, &preloaded);
  EXPECT_EQ(entries(), opened);
  EXPECT_EQ(form->forDebugMemo->toPlainText(), pane);
  EXPECT_EQ(services.questionBeeps, 2 * beeps);
  EXPECT_EQ(form->currentFile, file);
  EXPECT_FALSE(form->dictList->modified());

  const std::filesystem::path missing = scratch / "missing-dict";
  PreloadedDictionary absent(missing);
  form->OpenGivenFile(missing, &absent);
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(
      services.errors[0],
      yomiku::platform::ToQString(yomiku::platform::ErrorBoxText(yomiku::platform::FormatMessage(
          u8"ファイル %s は開けません"_sjis, yomiku::platform::PathForMessage(missing)))));
  EXPECT_EQ(entries(), opened);

  // A file of no text the load refuses, with the message of the open.
  const auto binary = write("binary-dict", std::string("\0\0\x01\x02", 4));
  form->OpenGivenFile(binary);
  PreloadedDictionary refused(binary);
  form->OpenGivenFile(binary, &refused);
  ASSERT_EQ(services.errors.size(), 3u);
  EXPECT_EQ(services.errors[2], services.errors[1]);
  EXPECT_EQ(entries(), opened);
}

TEST_F(DesktopTest, SaveDialogStartsAtTheFileLastLoadedOrSaved) {
  form->dictList->add("a\tx");
  services.saveAnswers.push_back(scratch / "new-dict");
  form->SaveMenuItem->trigger();
  const auto loaded = write("migemo-dict", "b\ty\n");
  form->OpenGivenFile(loaded);
  services.saveAnswers.push_back(std::nullopt);
  form->SaveMenuItem->trigger();
  services.saveAnswers.push_back(scratch / "other-dict");
  form->SaveMenuItem->trigger();
  services.saveAnswers.push_back(std::nullopt);
  form->SaveMenuItem->trigger();
  // Nothing before the first file; a cancelled dialog keeps the start.
  EXPECT_EQ(services.saveStarts,
            (std::vector<std::filesystem::path>{{}, loaded, loaded, scratch / "other-dict"}));
}

TEST_F(DesktopTest, KeysOfTheFileMenu) {
  ASSERT_TRUE(ShowActive(form));
  // Alt+F opens the File menu, not the button that underlines F too.
  int fixClicks = 0;
  QObject::connect(form->fixWordsButton, &QPushButton::clicked, [&] { ++fixClicks; });
  QTest::keyClick(form->wordsYomiListView, Qt::Key_F, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_TRUE(form->FileMenu->isVisible());
  EXPECT_EQ(fixClicks, 0);
  form->FileMenu->hide();
  EXPECT_EQ(form->fixWordsButton->text(), yomiku::platform::ToQString(u8"修正(&F)"_sjis));

  services.openAnswers.push_back(std::nullopt);
  QTest::keyClick(form->searchEdit, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(services.openDialogs, 1);
  services.saveAnswers.push_back(std::nullopt);
  QTest::keyClick(form->wordsListBox, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(services.saveDialogs, 1);
  QTest::keyClick(form->wordsYomiListView, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
