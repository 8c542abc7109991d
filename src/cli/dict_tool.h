// yomiku-dict, the command-line tool: the dictionary work of the editor
// without its window, on the same core, so that both give the same bytes.
//
//   yomiku-dict convert [--code C] [--eol E] IN [-o OUT]
//   yomiku-dict merge BASE OTHER... [--code C] [--eol E] [-o OUT]
//   yomiku-dict diff BASE MINE [--code C] [--eol E] [-o OUT]
//   yomiku-dict from-skk SKK-JISYO... [--code C] [--eol E] [-o OUT]
//   yomiku-dict check FILE...
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace yomiku::cli {

// The exit status: 0 done (check: no problem), 1 check found problems, 2 an
// error, told on err in one line, with nothing written to out or to a file.
// args are the arguments after the program name. Standard input is in, "-"
// as a file name.
int RunDictTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace yomiku::cli
