/*
 * Has a script build the dictionary files in the build's data folder, then lists them by code and
 * size. Missing source packages give an empty list, so a caller's loop simply has no rows, while a
 * failed script ends the process. The paths are put together here and not read from the folder, so
 * they must match the names the script writes.
 */
#include "real_dictionaries.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "jconvert/jconvert.h"
#include "jconvert/unicode.h"

namespace yomiku::bench {

std::vector<RealDictionary> RealDictionaries() {
  namespace fs = std::filesystem;
  if (!fs::exists("/usr/share/skk/SKK-JISYO.L") ||
      !fs::exists("/usr/share/cmigemo/tools/optimize-dict.pl")) {
    std::fprintf(stderr,
                 "skkdic or cmigemo-common is not installed: the real dictionary is left out "
                 "(scripts/bench.sh installs them)\n");
    return {};
  }
  const fs::path folder = YOMIKU_BENCH_DATA_DIR;
  // The single quotes keep folders with spaces whole; the script's stderr still shows.
  const std::string command = std::string("'") + YOMIKU_SOURCE_DIR +
                              "/scripts/make-real-dictionaries.sh' '" + folder.string() +
                              "' >/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "the real dictionary could not be built (%s)\n", command.c_str());
    std::exit(1);
  }
  struct Code {
    const char* name;
    const char* file;
    const char* iconvName;
    std::int32_t charCode;
  } codes[] = {{"Shift_JIS", "sjis", "SHIFT_JIS", jconvert::ccSjis},
               {"EUC-JP", "euc", "EUC-JP", jconvert::ccEuc},
               {"JIS", "jis", "ISO-2022-JP", jconvert::ccJis},
               {"UTF-8", "utf8", "UTF-8", jconvert::ccUtf8}};
  std::vector<RealDictionary> list;
  for (const Code& code : codes) {
    for (const char* size : {"", "10"}) {
      // With size "10" and code euc this gives "real x10" and real10-euc.dict. save_bench compares
      // the name with "real" to decide which saves are checked against their file.
      list.push_back({std::string("real") + (*size ? " x10" : ""), code.name, code.iconvName,
                      code.charCode,
                      folder / (std::string("real") + size + "-" + code.file + ".dict")});
    }
  }
  return list;
}

}  // namespace yomiku::bench
