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
  Clock::time_point at[kMost];
  long faults[kMost];
  int count = 0;
  void mark() {
    if (count == kMost) return;
    at[count] = Clock::now();
    faults[count++] = Faults();
  }
};

int Stages(const char* path, int loads, Clock::time_point mainStart) {
  std::printf("%-5s %6s %6s %7s %6s %6s %6s %6s %7s %7s\n", "load", "read", "detect",
              "convert", "split", "sort", "check", "rest", "total", "faults");
  for (int k = 0; k < loads; ++k) {
    const Clock::time_point start = k == 0 ? mainStart : Clock::now();
    const long faults = Faults();
    Marks marks;
    yomiku::platform::TextBuffer bytes = yomiku::platform::ReadWholeFile(path);
    marks.mark();
    const auto loaded = yomiku::dictionary::LoadDictionary(
        std::move(bytes), [&](std::string_view) { marks.mark(); }, [] {});
    marks.mark();
    // read, 文字コード変換, the format, 完了, ソート中, ソート完了, チェック中 ... チェック完了
    if (marks.count < 9 || loaded.entries.empty()) {
      std::fprintf(stderr, "load_file: the load logged %d lines\n", marks.count);
      return 1;
    }
    const auto& at = marks.at;
    const int checked = marks.count - 2;
    const double stages[] = {Ms(start, at[0]), Ms(at[0], at[1]), Ms(at[1], at[2]),
                             Ms(at[2], at[3]),  Ms(at[4], at[5]), Ms(at[6], at[checked])};
    const double total = Ms(start, at[marks.count - 1]);
    double rest = total;
    std::printf("%-5d", k + 1);
    for (const double ms : stages) {
      std::printf(" %6.2f", ms);
      rest -= ms;
    }
    std::printf(" %6.2f %7.2f %7ld\n", rest, total, marks.faults[marks.count - 1] - faults);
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
