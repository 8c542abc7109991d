// yomiku-dict with a heap counter: runs one command as the tool does and
// prints, on stderr, the most heap it held at once beside the bytes of the
// files it was given. RSS counts the program's code and libraries too; this
// counts what the command itself takes.
//
//   dict_tool_heap from-skk SKK-JISYO.L -o out
#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/dict_tool.h"
#include "heap_peak.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  long long input = 0;
  for (std::size_t k = 1; k < args.size(); ++k) {
    struct stat st {};
    if (args[k - 1] != "-o" && ::stat(args[k].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      input += st.st_size;
    }
  }
  yomiku::bench::ResetHeapPeak();
  const int status = yomiku::cli::RunDictTool(args, std::cin, std::cout, std::cerr);
  const auto peak = static_cast<long long>(yomiku::bench::HeapPeakSinceReset());
  std::fprintf(stderr, "heap peak %lld bytes, input %lld bytes: %.2fx\n", peak, input,
               input > 0 ? static_cast<double>(peak) / static_cast<double>(input) : 0.0);
  return status;
}
