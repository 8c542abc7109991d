// yomiku-dict: see dict_tool.h.
#include <iostream>
#include <string>
#include <vector>

#include "cli/dict_tool.h"

// Turns off stdio syncing before any stream is used, then returns RunDictTool's status for the
// arguments.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return yomiku::cli::RunDictTool(args, std::cin, std::cout, std::cerr);
}
