// Loads one dictionary file as the editor's open command does (read, detect,
// convert, split, sort, check) and exits: the whole process that load_bench
// times beside iconv | sort; with --read, only reads it, beside cat.
//
//   load_file [--read] FILE
#include <cstdio>
#include <exception>
#include <string_view>

#include "dictionary/load_dictionary.h"
#include "platform/file_io.h"

int main(int argc, char** argv) {
  const bool readOnly = argc == 3 && std::string_view(argv[1]) == "--read";
  if (argc != 2 && !readOnly) {
    std::fprintf(stderr, "usage: load_file [--read] FILE\n");
    return 2;
  }
  try {
    if (readOnly) return yomiku::platform::ReadWholeFile(argv[2]).empty() ? 1 : 0;
    const auto loaded = yomiku::dictionary::LoadDictionary(
        yomiku::platform::ReadWholeFile(argv[1]), [](std::string_view) {}, [] {});
    return loaded.entries.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_file: %s\n", e.what());
    return 1;
  }
}
