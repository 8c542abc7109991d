// The start-up sequence: the application and its title, the main window, the
// settings dialog, then the message loop until the main window closes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/ini_file.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/qt_ui_services.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

namespace {

// Qt aborts with a long message when there is no display to connect to; say
// it in one line instead.
bool haveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!haveDisplay()) {
    std::fputs(
        "yomiku: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it on a desktop or "
        "under xvfb-run.\n",
        stderr);
    return 1;
  }
  // The command line is not read; Qt still gets it for its own options.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("yomiku"));
  QApplication::setApplicationDisplayName(QStringLiteral("yomiku"));
  yomiku::platform::InstallFontSubstitutions();
  yomiku::platform::QtUiServices services;

  const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();
  mainForm = new TmainForm(services, yomiku::platform::SettingsFilePath(program));
  yomiku::platform::Guarded(services, mainForm, [] { mainForm->FormCreate(); });

  configForm = new TconfigForm(services, mainForm);
  yomiku::platform::Guarded(services, configForm, [] { configForm->FormCreate(); });

  mainForm->show();
  const int result = QApplication::exec();
  delete configForm;
  delete mainForm;
  return result;
}
