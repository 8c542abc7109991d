// Adding a reading and a full scan for suspicious entries on the generated
// dictionary of 200,000 entries, each beside its peer measured in the same run:
// the insertion at the sorted place beside appending and sorting the whole
// list, and the scan over views of each line beside one that splits every
// line into a reused list of strings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dict_generator.h"
#include "dictionary/add_reading.h"
#include "dictionary/anomaly_scan.h"
#include "dictionary/blank_edge.h"
#include "dictionary/entry_list.h"
#include "dictionary/reading_order.h"

namespace dict = yomiku::dictionary;

namespace {

// The list a load leaves: the generated text, split and sorted.
dict::EntryList& LoadedList() {
  static dict::EntryList list = [] {
    dict::EntryList l;
    l.setText(yomiku::bench::GenerateDictionary());
    l.sort();
    return l;
  }();
  return list;
}

// A reading that sorts into the middle of the list.
std::string MiddleReading() {
  const dict::EntryList& list = LoadedList();
  return std::string(dict::ReadingOf(list.line(list.count() / 2))) + "\x82\xF1\x82\xF1";
}

// Both add the reading and take it out again, so every iteration starts from
// the same list; the removal costs the same in both.
void AddReading_Insert(benchmark::State& state) {
  dict::EntryList& list = LoadedList();
  const std::string reading = MiddleReading();
  for (auto _ : state) {
    const std::int32_t at = dict::AddReading(list, reading);
    benchmark::DoNotOptimize(at);
    list.remove(at);
  }
}
BENCHMARK(AddReading_Insert)->Unit(benchmark::kMicrosecond);

void AddReading_AddAndSort(benchmark::State& state) {
  dict::EntryList& list = LoadedList();
  const std::string reading = MiddleReading();
  const std::string line = reading + '\t';
  for (auto _ : state) {
    list.add(line);
    list.sort();
    std::int32_t at = dict::FindYomiIndex(list, line, nullptr);
    benchmark::DoNotOptimize(at);
    list.remove(at);
  }
}
BENCHMARK(AddReading_AddAndSort)->Unit(benchmark::kMicrosecond);

void AnomalyScan_Views(benchmark::State& state) {
  const dict::EntryList& list = LoadedList();
  for (auto _ : state) {
    int found = 0;
    for (std::int32_t i = dict::FindNextAnomaly(list, 0); i >= 0;
         i = dict::FindNextAnomaly(list, i + 1)) {
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(AnomalyScan_Views)->Unit(benchmark::kMicrosecond);

void AnomalyScan_SplitEntry(benchmark::State& state) {
  const dict::EntryList& list = LoadedList();
  std::vector<std::string> fields;
  for (auto _ : state) {
    int found = 0;
    for (std::int32_t i = 0; i < list.count(); ++i) {
      fields.clear();
      dict::SplitEntry(fields, list.line(i));
      if (std::any_of(fields.begin(), fields.end(),
                      [](const std::string& f) { return dict::IsBlankEdged(f); })) {
        ++found;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(AnomalyScan_SplitEntry)->Unit(benchmark::kMicrosecond);

class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> microseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      microseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("entries: %d\n", LoadedList().count());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const auto& t = recorder.microseconds;
  const auto show = [&](const char* what, const char* ours, const char* peer, double aimMs) {
    if (!t.count(ours) || !t.count(peer)) return;
    std::printf("%-14s %10.3f ms   peer %10.3f ms   %6.1fx   aim < %.0f ms\n", what,
                t.at(ours) / 1000, t.at(peer) / 1000, t.at(peer) / t.at(ours), aimMs);
  };
  std::printf("\n");
  show("add a reading", "AddReading_Insert", "AddReading_AddAndSort", 2);
  show("anomaly scan", "AnomalyScan_Views", "AnomalyScan_SplitEntry", 10);
  benchmark::Shutdown();
  return 0;
}
