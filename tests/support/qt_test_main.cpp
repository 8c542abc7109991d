// main() of the GUI suites: one QApplication for every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/font_substitution.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The suites never need a display, also when CTest lists their tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("yomiku"));
  yomiku::platform::InstallFontSubstitutions();
  return RUN_ALL_TESTS();
}
