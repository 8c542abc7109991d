// The message boxes of the Qt services, opened for real and answered from a
// timer once they are up: each caption is exactly the program's text.
#include "platform/qt/qt_ui_services.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <optional>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::platform {
namespace {

using namespace yomiku::literals;

// What the timer found on the box. shown stays false when no message box was up, which tells a
// missing box from one with an empty caption.
struct Seen {
  QString caption;
  QString text;
  bool shown = false;
};

// Runs show, which opens a modal box, and presses the box's button captioned
// press once it is up.
Seen answerBox(const std::function<void()>& show, const QString& press) {
  Seen seen;
  // Armed before show, because show blocks in the box's own event loop and the timer can only fire
  // from there. The box is already the active modal widget by then.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {box->windowTitle(), box->text(), true};
    for (QAbstractButton* button : box->buttons()) {
      // text() keeps the mnemonic mark, so press must carry it too: "&OK", not "OK".
      if (button->text() == press) {
        button->click();
        return;
      }
    }
    // No button has this caption. The box is closed all the same, since show would otherwise go on
    // waiting for an answer.
    box->close();
  });
  show();
  return seen;
}

TEST(QtUiServices, BoxesAreCaptionedExactly) {
  QtUiServices services;
  const QString text = QStringLiteral("message");
  const QString yes = ToQString(u8"はい(&Y)"_sjis), no = ToQString(u8"いいえ(&N)"_sjis);
  std::optional<bool> answer;
  const struct {
    const char* name;
    std::function<void()> show;
    QString press;
    QString caption;
    std::optional<bool> answer;  // of the question
  } cases[] = {
      {"question, yes", [&] { answer = services.confirm(nullptr, text); }, yes,
       ToQString(u8"確認"_sjis), true},
      {"question, no", [&] { answer = services.confirm(nullptr, text); }, no,
       ToQString(u8"確認"_sjis), false},
      {"information", [&] { services.information(nullptr, text); }, QStringLiteral("&OK"),
       QStringLiteral("yomiku"), std::nullopt},
      {"error", [&] { services.error(nullptr, text); }, QStringLiteral("&OK"),
       QStringLiteral("yomiku"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before each box: the information and error rows expect nullopt, and the false left
    // by "question, no" would fail them.
    answer.reset();
    const Seen seen = answerBox(c.show, c.press);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(answer, c.answer);
  }
}

// Runs show and hands the modal dialog of type Dialog to answer once it is up.
template <typename Dialog>
bool answerDialog(const std::function<void()>& show, const std::function<void(Dialog&)>& answer) {
  // Works as answerBox does, with the timer armed before the blocking show. The answer callback
  // has to end the dialog itself by accept or reject, or show does not return.
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    shown = true;
    answer(*dialog);
  });
  show();
  return shown;
}

TEST(QtUiServices, TextQuestionOffersItsTextAndGivesTheAnswer) {
  QtUiServices services;
  // ask only binds the variable to fill; the question is put when answerDialog calls the inner
  // function. The same question can so be asked twice, once accepted and once rejected.
  const auto ask = [&](std::optional<QString>& answer) {
    return [&] {
      answer = services.askText(nullptr, QStringLiteral("title"), QStringLiteral("label"),
                                QStringLiteral("initial"));
    };
  };
  std::optional<QString> answer;
  ASSERT_TRUE(answerDialog<QInputDialog>(ask(answer), [](QInputDialog& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("title"));
    EXPECT_EQ(box.labelText(), QStringLiteral("label"));
    EXPECT_EQ(box.textValue(), QStringLiteral("initial"));
    box.setTextValue(QStringLiteral("typed"));
    box.accept();
  }));
  EXPECT_EQ(answer, QStringLiteral("typed"));
  // answer still holds "typed" from the accepted run, so the nullopt below must come from the
  // rejection.
  ASSERT_TRUE(answerDialog<QInputDialog>(ask(answer), [](QInputDialog& box) { box.reject(); }));
  EXPECT_EQ(answer, std::nullopt);
}

TEST(QtUiServices, ImportDialogShowsSkkDictionariesToo) {
  QtUiServices services;
  // Starts with a value, so that nullopt at the end shows that the rejected dialog gave it, and
  // not that nothing was assigned.
  std::optional<std::filesystem::path> chosen = std::filesystem::path("unset");
  ASSERT_TRUE(answerDialog<QFileDialog>(
      [&] { chosen = services.openImportFile(nullptr); },
      [](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), ToQString(u8"辞書を取り込む"_sjis));
        const QStringList filters = dialog.nameFilters();
        ASSERT_EQ(filters.size(), 2);
        // Both patterns must stand in the first of the two filters, so that one choice lists both
        // kinds of dictionary.
        for (const char* pattern : {"migemo-dict", "SKK-JISYO*"}) {
          EXPECT_TRUE(filters[0].contains(QString::fromLatin1(pattern))) << pattern;
        }
        dialog.reject();
      }));
  EXPECT_EQ(chosen, std::nullopt);
}

}  // namespace
}  // namespace yomiku::platform
