// The command line: yomiku [FILE], --help and --version.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace yomiku::app {

struct CommandLine {
  enum class Action {
    Run,          // start the editor, opening file when there is one
    ShowHelp,     // print output on standard output and end with 0
    ShowVersion,  // likewise
    Fail,         // print output on standard error and end with 2
  };
  Action action = Action::Run;
  // Absolute, with the bytes of the argument as they came: a file name that
  // is not valid in the locale's code still names its file.
  std::optional<std::filesystem::path> file;
  QString output;
};

// arguments as main() received them, the program's name first. --help and
// --version answer whatever else stands on the line, so that they work also
// where the window system's own options are not understood yet.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace yomiku::app
