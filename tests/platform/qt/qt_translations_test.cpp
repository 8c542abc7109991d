#include "platform/qt/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::platform {
namespace {

using namespace yomiku::literals;

// The program loads them whatever the locale; a missing package or a wrong
// folder would leave every standard button in English.
TEST(QtJapanese, StandardButtonsSpeakJapanese) {
  const auto japanese = LoadQtJapanese();
  ASSERT_NE(japanese, nullptr) << "qtbase_ja not found; install qt6-translations-l10n";
  QCoreApplication::installTranslator(japanese.get());
  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
  const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
  const QString open = buttons.button(QDialogButtonBox::Open)->text();
  QCoreApplication::removeTranslator(japanese.get());
  EXPECT_EQ(cancel, ToQString(u8"キャンセル"_sjis));
  EXPECT_TRUE(open.startsWith(ToQString(u8"開く"_sjis))) << open.toStdString();
}

}  // namespace
}  // namespace yomiku::platform
