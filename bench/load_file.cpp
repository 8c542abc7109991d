// Loads one dictionary file as the editor's open command does (read, detect,
// convert, split, sort, check) and exits: the whole process that load_bench
// times beside iconv | sort.
//
//   load_file FILE
#include <cstdio>
#include <exception>

#include "dictionary/load_dictionary.h"
#include "platform/file_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_file FILE\n");
    return 2;
  }
  try {
    const auto loaded = yomiku::dictionary::LoadDictionary(
        yomiku::platform::ReadWholeFile(argv[1]), [](std::string_view) {}, [] {});
    return loaded.entries.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_file: %s\n", e.what());
    return 1;
  }
}
