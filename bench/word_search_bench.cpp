// The window's word search over every entry of the 200,000-entry generated
// dictionary, a text no word holds (so the whole list is read), beside
//
//   LC_ALL=C grep -F -c TEXT FILE
//
// on the same text in the same run, the two taking turns. The peer's time is
// its whole process, start-up included, and the file it reads is in the page
// cache; ours is the search alone over a list already loaded, as the window
// has it. Also the cmigemo check of the same file's bytes, which should stay
// at the order of a pass over memory. Needs grep on the PATH.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dict_generator.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/word_search.h"

namespace dict = yomiku::dictionary;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 15;

double Ms(const Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "yomiku-search-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;
  const std::filesystem::path file = dir / "migemo-dict";

  const std::string text = yomiku::bench::GenerateDictionary();
  std::ofstream(file, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  const dict::EntryList list = dict::LoadDictionary(text, nullptr, nullptr).entries;
  // ASCII that no generated word holds: every line is searched to its end.
  const std::string absent = "zqzqzq";
  const std::string command =
      "LC_ALL=C grep -F -c " + absent + " '" + file.string() + "' > /dev/null";

  std::vector<double> searchMs, grepMs, checkMs;
  int found = 0;
  std::int64_t problems = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    found += dict::FindWordContaining(list, 0, absent).has_value() ? 1 : 0;
    searchMs.push_back(Ms(start));
    start = Clock::now();
    // grep exits 1 when it finds nothing, which is what it should find.
    (void)std::system(command.c_str());
    grepMs.push_back(Ms(start));
    start = Clock::now();
    problems += dict::CheckDictionaryFile(
        text, [](std::int64_t, dict::Problem, std::string_view, const dict::CharTable&) {});
    checkMs.push_back(Ms(start));
  }
  if (found != 0) std::fprintf(stderr, "the absent text was found\n");

  const double search = Median(searchMs);
  const double grep = Median(grepMs);
  std::printf("%d entries, %.1f MB\n", list.count(), static_cast<double>(text.size()) / 1e6);
  std::printf("%-28s %10s %10s %8s\n", "", "yomiku ms", "peer ms", "ratio");
  std::printf("%-28s %10.2f %10.2f %7.1fx\n", "word search / grep -F -c", search, grep,
              grep / search);
  std::printf("%-28s %10.2f %10s (%lld problems per run)\n", "check of the file's bytes",
              Median(checkMs), "-", static_cast<long long>(problems / kRuns));
  std::filesystem::remove_all(dir);
  return 0;
}
