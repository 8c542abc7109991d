// The real dictionary, built from skkdic's SKK-JISYO.L as Debian's
// cmigemo-common builds its migemo-dict, and its ten-fold copy, in each code
// (scripts/make-real-dictionaries.sh), for the benchmarks that measure beside
// the generated dictionary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace yomiku::bench {

struct RealDictionary {
  std::string name;  // "real" or "real x10"
  const char* code;  // "Shift_JIS", "EUC-JP", "JIS"
  const char* iconvName;
  std::int32_t charCode;  // jconvert's ccSjis, ccEuc, ccJis
  std::filesystem::path path;
};

// Builds the files on first use (into the build folder) and lists them, the
// real one before its ten-fold copy in each code. Empty, with a line on
// stderr, when skkdic or cmigemo-common is not installed; ends the program
// with a message when they are and the build fails.
std::vector<RealDictionary> RealDictionaries();

}  // namespace yomiku::bench
