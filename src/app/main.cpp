// The start-up sequence: the command line, the application and its title, the
// main window, the settings dialog, the file named on the command line, then
// the message loop until the main window closes.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/quit_when_shown.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/settings_location.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"
#include "ui/main/preloaded_dictionary.h"

using yomiku::app::CommandLine;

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

void print(const QString& text, std::FILE* stream) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

void nameTheApplication() {
  QCoreApplication::setApplicationName(QStringLiteral("yomiku"));
  QCoreApplication::setApplicationVersion(QStringLiteral(YOMIKU_VERSION));
}

// --help and --version need no display; Qt's texts in them come translated.
int answerWithoutWindow(int argc, char* argv[]) {
  QCoreApplication core(argc, argv);
  nameTheApplication();
  const auto japanese = yomiku::platform::LoadQtJapanese();
  if (japanese) QCoreApplication::installTranslator(japanese.get());
  const CommandLine line =
      yomiku::app::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  print(line.output, line.action == CommandLine::Action::Fail ? stderr : stdout);
  return line.action == CommandLine::Action::Fail ? 2 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const CommandLine early =
      yomiku::app::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  // Without a display a mistyped option is still told as such; with one, Qt's
  // own options are taken out before the line is read again below.
  if (early.action == CommandLine::Action::ShowHelp ||
      early.action == CommandLine::Action::ShowVersion ||
      (early.action == CommandLine::Action::Fail && !haveDisplay())) {
    return answerWithoutWindow(argc, argv);
  }
  if (!haveDisplay()) {
    std::fputs(
        "yomiku: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it on a desktop or "
        "under xvfb-run.\n",
        stderr);
    return 1;
  }
  // Qt takes its own options (-platform, -style, ...) out of argv here; what
  // is left is ours.
  QApplication app(argc, argv);
  // The title is the application's name (nameTheApplication). No display
  // name is set: Qt would append " — " and it to every caption that does not
  // already end with it, so the question box would read "確認 — yomiku". A
  // window that wants the program's name in its caption writes it there.
  nameTheApplication();
  const auto japanese = yomiku::platform::LoadQtJapanese();
  if (japanese) QCoreApplication::installTranslator(japanese.get());
  const CommandLine line =
      yomiku::app::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  if (line.action == CommandLine::Action::Fail) {
    print(line.output, stderr);
    return 2;
  }
  // The file is read and loaded while the window is made.
  std::optional<PreloadedDictionary> preloaded;
  if (line.file) preloaded.emplace(*line.file);
  yomiku::platform::InstallFontSubstitutions();
  yomiku::platform::QtUiServices services;

  const QByteArray programBytes = QFile::encodeName(QCoreApplication::applicationFilePath());
  const std::filesystem::path program = programBytes.toStdString();
  const std::filesystem::path settings = yomiku::platform::SettingsFileOfUser(program);
  // A folder that cannot be made is reported by the first write of the file.
  yomiku::platform::CreateSettingsFolder(settings);
  mainForm = new TmainForm(services, settings);
  yomiku::platform::Guarded(services, mainForm, [] { mainForm->FormCreate(); });

  configForm = new TconfigForm(services, mainForm);
  yomiku::platform::Guarded(services, configForm, [] { configForm->FormCreate(); });

  yomiku::app::QuitWhenShownIfAsked(*mainForm, line.file.has_value());
  mainForm->show();
  if (line.file) {
    // Once the window is up, so that an error box has it to stand on.
    QTimer::singleShot(0, mainForm,
                       [&preloaded] { mainForm->OpenGivenFile(preloaded->file(), &*preloaded); });
  }
  const int result = QApplication::exec();
  delete configForm;
  delete mainForm;
  return result;
}
