// The options the subcommands share, read from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace yomiku::cli {

// A command line the tool cannot run; the message is Shift_JIS, as every
// text of the program.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Arguments {
  std::vector<std::string> files;  // in order; "-" is standard input
  std::optional<std::string> output;
  // As the save settings number them (see SaveFormat): 0 the file's own.
  std::int32_t charIndex = 0;    // --code
  std::int32_t returnIndex = 0;  // --eol
};

// args after the subcommand. writes: the subcommand writes a dictionary, so
// -o, --code and --eol are allowed. Throws UsageError for an unknown option,
// an option without its value, an unknown code or line break, a file count
// outside minFiles..maxFiles (0: no limit), or "-" given twice.
Arguments ParseArguments(const std::vector<std::string>& args, bool writes, std::size_t minFiles,
                         std::size_t maxFiles);

}  // namespace yomiku::cli
