/*
 * Checks ParseCommandLine by its returned values alone, without starting the program. The first
 * test runs a table of argument lists and compares the action and the file to open; the second
 * looks at the text to be printed for help, version and failures. Arguments include the program's
 * name as the first element, as in argv.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::app {
namespace {

using namespace yomiku::literals;
using Action = CommandLine::Action;
using Arguments = std::vector<std::string>;

TEST(CommandLine, ActionsAndTheFileToOpen) {
  // Relative names in the table are expected to come back joined to this folder, so
  // "dict/migemo-dict" gives here / "dict/migemo-dict".
  const std::filesystem::path here = std::filesystem::current_path();
  // Rows that show help, show the version or fail expect no file, even where a name was given:
  // "migemo-dict" with -h gives nullopt.
  const struct {
    const char* what;
    Arguments arguments;
    Action action;
    std::optional<std::filesystem::path> file;
  } cases[] = {
      {"nothing", {"yomiku"}, Action::Run, std::nullopt},
      {"no program name either", {}, Action::Run, std::nullopt},
      {"an absolute file", {"yomiku", "/srv/migemo-dict"}, Action::Run, "/srv/migemo-dict"},
      {"a relative file is taken from here",
       {"yomiku", "dict/migemo-dict"},
       Action::Run,
       here / "dict/migemo-dict"},
      {"a name that looks like an option after --",
       {"yomiku", "--", "--help"},
       Action::Run,
       here / "--help"},
      {"a name that is not UTF-8 keeps its bytes",
       {"yomiku", "/srv/\xA4\xA2\xFF"},
       Action::Run,
       "/srv/\xA4\xA2\xFF"},
      {"--help", {"yomiku", "--help"}, Action::ShowHelp, std::nullopt},
      {"-h with a file", {"yomiku", "migemo-dict", "-h"}, Action::ShowHelp, std::nullopt},
      {"--help-all is no option of ours", {"yomiku", "--help-all"}, Action::Fail, std::nullopt},
      {"--help beside an option of the window system",
       {"yomiku", "-platform", "xcb", "--help"},
       Action::ShowHelp,
       std::nullopt},
      {"--version", {"yomiku", "--version"}, Action::ShowVersion, std::nullopt},
      {"-v", {"yomiku", "-v"}, Action::ShowVersion, std::nullopt},
      {"an unknown option", {"yomiku", "--frobnicate"}, Action::Fail, std::nullopt},
      {"two files", {"yomiku", "a", "b"}, Action::Fail, std::nullopt},
      {"an empty name", {"yomiku", ""}, Action::Fail, std::nullopt},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // All rows share these two checks, so the row's description is printed to tell which one
    // failed.
    EXPECT_EQ(line.action, c.action) << c.what;
    EXPECT_EQ(line.file, c.file) << c.what;
  }
}

TEST(CommandLine, WhatIsPrinted) {
  const QString help = ParseCommandLine({"/usr/bin/yomiku", "--help"}).output;
  // Only telling pieces of the help are looked for, so its other wording can change without
  // breaking the test.
  EXPECT_TRUE(help.contains(QStringLiteral("--version"))) << help.toStdString();
  // The usage line names the program without its folder.
  EXPECT_TRUE(help.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral(" yomiku ")))
      << help.toStdString();
  EXPECT_FALSE(help.contains(QStringLiteral("/usr/bin"))) << help.toStdString();
  EXPECT_TRUE(help.contains(platform::ToQString(u8"[ファイル]"_sjis))) << help.toStdString();
  // Compared whole: the version macro is a string literal joined at compile time, so the expected
  // text follows the build's version.
  EXPECT_EQ(ParseCommandLine({"yomiku", "--version"}).output,
            QStringLiteral("yomiku " YOMIKU_VERSION "\n"));
  // A failure names the cause and the way to help.
  const QString unknown = ParseCommandLine({"/usr/bin/yomiku", "--frobnicate"}).output;
  EXPECT_TRUE(unknown.contains(QStringLiteral("frobnicate"))) << unknown.toStdString();
  EXPECT_TRUE(unknown.contains(QStringLiteral("yomiku --help"))) << unknown.toStdString();
  EXPECT_TRUE(ParseCommandLine({"yomiku", "a", "b"}).output.contains(QStringLiteral("--help")));
}

}  // namespace
}  // namespace yomiku::app
