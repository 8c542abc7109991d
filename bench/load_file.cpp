// Loads one dictionary file as the editor's open command does (read, detect,
// convert, split, sort, check) and exits: the whole process that load_bench
// times beside iconv | sort; with --read, only reads it, beside cat.
//
// With --stages N it loads the file N times in the process and prints, for
// each load, the ms of each stage and the page faults it took: the first load
// is what a fresh process pays, the later ones what the window pays for its
// next open.
//
//   load_file [--read | --stages N] FILE
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <utility>

#include "dictionary/load_dictionary.h"
#include "platform/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

long Faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The load's log lines in the order they come; those between the stages
// (the format found, the check's joins) are told apart by their place.
struct Marks {
  static constexpr int kMost = 64;
  Clock::time_point at[kMost]{};
  long faults[kMost]{};
  int count = 0;
  void mark() {
    if (count == kMost) return;
    at[count] = Clock::now();
    faults[count++] = Faults();
  }
};

int Stages(const char* path, int loads, Clock::time_point mainStart) {
  std::printf("%-12s %6s %6s %7s %6s %6s %6s %6s %7s\n", "load", "read", "detect", "convert",
              "split", "sort", "check", "rest", "total");
  for (int k = 0; k < loads; ++k) {
    Marks marks;
    marks.mark();
    if (k == 0) marks.at[0] = mainStart;
    yomiku::platform::TextBuffer bytes = yomiku::platform::ReadWholeFile(path);
    marks.mark();
    const auto loaded = yomiku::dictionary::LoadDictionary(
        std::move(bytes), [&](std::string_view) { marks.mark(); }, [] {});
    marks.mark();
    // start, read, 文字コード変換, the format, 完了, ソート中, ソート完了, チェック中 ...
    // チェック完了, end
    const int n = marks.count;
    if (n < 10 || loaded.entries.empty()) {
      std::fprintf(stderr, "load_file: the load logged %d lines\n", n - 3);
      return 1;
    }
    const std::pair<int, int> stages[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}, {7, n - 2}};
    const auto row = [&](const char* what, int prec, const auto& of) {
      std::printf("%-5d %-6s", k + 1, what);
      double rest = of(0, n - 1);
      for (const auto& [from, to] : stages) {
        std::printf(" %6.*f", prec, of(from, to));
        rest -= of(from, to);
      }
      std::printf(" %6.*f %7.*f\n", prec, rest, prec, of(0, n - 1));
    };
    row("ms", 2, [&](int from, int to) { return Ms(marks.at[from], marks.at[to]); });
    row("faults", 0, [&](int from, int to) {
      return static_cast<double>(marks.faults[to] - marks.faults[from]);
    });
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  const std::string_view option = argc >= 3 ? argv[1] : "";
  const int loads = argc == 4 && option == "--stages" ? std::atoi(argv[2]) : 0;
  if (!(argc == 2 || (argc == 3 && option == "--read") || loads > 0)) {
    std::fprintf(stderr, "usage: load_file [--read | --stages N] FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  try {
    if (option == "--read") return yomiku::platform::ReadWholeFile(path).empty() ? 1 : 0;
    if (loads > 0) return Stages(path, loads, start);
    const auto loaded = yomiku::dictionary::LoadDictionary(
        yomiku::platform::ReadWholeFile(path), [](std::string_view) {}, [] {});
    return loaded.entries.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_file: %s\n", e.what());
    return 1;
  }
}
