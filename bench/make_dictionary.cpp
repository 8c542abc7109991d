// Writes a generated dictionary file, for screenshots and manual tests:
//
//   make_dictionary PATH [--code sjis|euc|jis] [--break crlf|lf|cr]
//                   [--entries N] [--shuffled]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "dict_generator.h"
#include "jconvert/jconvert.h"

namespace {

// Returns 2, so that main can end with it directly and a wrong command line differs from a failed
// write, which returns 1.
int Usage() {
  std::cerr << "usage: make_dictionary PATH [--code sjis|euc|jis] [--break crlf|lf|cr]"
               " [--entries N] [--shuffled]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const char* path = argv[1];
  yomiku::bench::DictionaryOptions options;
  std::string_view code = "sjis";
  for (int k = 2; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // An option that needs a value but stands last falls through to the final else and ends in the
    // usage text: with "PATH --code", argc is 3 and k is 2, so k + 1 < argc is false.
    const bool hasValue = k + 1 < argc;
    if (arg == "--code" && hasValue) {
      // Taken as it is; an unknown code is turned away after the loop, before the file is opened.
      // The ++k steps over the value, so that it is not read as an option.
      code = argv[++k];
    } else if (arg == "--break" && hasValue) {
      const std::string_view value = argv[++k];
      if (value == "crlf") {
        options.lineBreak = "\r\n";
      } else if (value == "lf") {
        options.lineBreak = "\n";
      } else if (value == "cr") {
        options.lineBreak = "\r";
      } else {
        return Usage();
      }
    } else if (arg == "--entries" && hasValue) {
      options.entries = std::strtoul(argv[++k], nullptr, 10);
    } else if (arg == "--shuffled") {
      options.order = yomiku::bench::EntryOrder::Shuffled;
    } else {
      return Usage();
    }
  }
  std::string text;
  if (code == "sjis") {
    text = yomiku::bench::GenerateDictionary(options);
  } else if (code == "euc") {
    text = yomiku::jconvert::SjisToEuc(yomiku::bench::GenerateDictionary(options));
  } else if (code == "jis") {
    // Half-width katakana would come out full-width; leave them out so that the
    // file reads back as it was generated.
    options.halfWidthKana = false;
    text = yomiku::jconvert::SjisToJis(yomiku::bench::GenerateDictionary(options));
  } else {
    return Usage();
  }
  // Binary, so that the chosen line breaks and the converted bytes reach the file unchanged.
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes what is still buffered, so a write that fails only then also shows in the
  // check below.
  out.close();
  if (!out) {
    std::cerr << "make_dictionary: cannot write " << path << "\n";
    return 1;
  }
  std::cout << path << ": " << options.entries << " entries, " << text.size() << " bytes\n";
  return 0;
}
