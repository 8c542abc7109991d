// UTF-8 dictionaries: conversion to and from the program's Shift_JIS against
// glibc's iconv (UTF-8 and CP932), and UTF-8 validation against simdjson's
// validate_utf8 and utfcpp's is_valid, on the same buffers in the same run.
// The buffers are the 200,000-entry generated dictionary in UTF-8 and, when
// given (YOMIKU_UTF8_DICT, by default Debian's cmigemo dictionary), a real
// UTF-8 dictionary. After Google Benchmark's table, a summary gives MB/s and
// the ratios, the conversions' character-at-a-time models beside them.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dict_generator.h"
#include "dictionary/char_table.h"
#include "dictionary/unicode_text.h"
#include "jconvert/unicode.h"
#include "jconvert/utf8_validation.h"

#if defined(YOMIKU_BENCH_SIMDJSON)
#include <simdjson.h>
#endif
#if defined(YOMIKU_BENCH_UTFCPP)
#include <utf8.h>
#endif

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;

namespace {

// The texts the benchmarks read. real stays empty when the file named by realName could not be
// read, and the benchmarks on it are then skipped.
struct Buffers {
  std::string sjis, utf8, real;
  std::string realName;
};

// Builds the buffers at the first call and hands out the same ones after that. main calls it
// before the benchmarks run, so neither the generating nor the file reading falls into a measured
// time.
const Buffers& Texts() {
  static const Buffers buffers = [] {
    Buffers b;
    b.sjis = yomiku::bench::GenerateDictionary();
    b.utf8 = dict::SjisToUtf8Text(b.sjis, dict::CharTable()).bytes;
    const char* env = std::getenv("YOMIKU_UTF8_DICT");
    b.realName = env != nullptr ? env : "/usr/share/cmigemo/utf-8/migemo-dict";
    std::ifstream in(b.realName, std::ios::binary);
    // A stream that failed to open yields no characters, so a missing file ends as an empty string
    // and not as an error here.
    b.real.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return b;
  }();
  return buffers;
}

// Owns one conversion descriptor. Copying is deleted because two owners would close the same
// descriptor twice.
class Iconv {
 public:
  // iconv_open takes the target encoding first, the opposite of this constructor's order, hence
  // the swapped arguments.
  Iconv(const char* from, const char* to) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "iconv cannot convert %s to %s\n", from, to);
      std::exit(1);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts the whole input into out, which must already be large enough, and returns the number
  // of bytes written. The size of out itself does not change.
  std::size_t Convert(std::string_view input, std::vector<char>& out) {
    // Puts the descriptor back in its initial state, since the same one serves every iteration.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv's interface wants a pointer to non-const char, though it only reads the input.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    // Fails on an invalid or cut-off sequence and on a full output. inLeft then tells where: of
    // 100 bytes with 40 left, it stopped at byte 60. Leaving the program keeps a partial
    // conversion from being reported as a fast one.
    if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) {
      std::fprintf(stderr, "iconv stopped at byte %zu: %s\n", input.size() - inLeft,
                   std::strerror(errno));
      std::exit(1);
    }
    return out.size() - outLeft;
  }

 private:
  iconv_t cd_;
};

// Gives the library the total for all iterations, from which it derives the bytes_per_second
// counter that Recorder collects. The size is that of the input, so the programs compared are
// measured by the same bytes.
void Bytes(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Utf8ToSjis_Ours(benchmark::State& state) {
  const std::string& input = Texts().utf8;
  for (auto _ : state) {
    // A new table each time, because the conversion takes it by reference and may add to it. Every
    // iteration so starts from the same empty state.
    dict::CharTable table;
    std::string out = dict::Utf8ToSjisText(input, table);
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(state, input.size());
}
// The character-at-a-time model the fast conversion is tested against.
void Utf8ToSjis_Model(benchmark::State& state) {
  const std::string& input = Texts().utf8;
  for (auto _ : state) {
    dict::CharTable table;
    std::string out = dict::Utf8ToSjisTextModel(input, table);
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(state, input.size());
}
void Utf8ToSjis_Iconv(benchmark::State& state) {
  const std::string& input = Texts().utf8;
  Iconv cd("UTF-8", "CP932");
  // Allocated once, outside the timed loop. The input's size is enough because no character grows
  // on the way to CP932: ASCII stays one byte, and a three-byte kanji becomes two.
  std::vector<char> out(input.size() + 64);
  for (auto _ : state) benchmark::DoNotOptimize(cd.Convert(input, out));
  Bytes(state, input.size());
}
// The same text with one emoji at its start: a table that is not empty.
void Utf8ToSjisWithTable_Ours(benchmark::State& state) {
  // The emoji's line adds six bytes, four for the character and one each for the TAB and the
  // newline. They are part of the size reported below.
  const std::string input = "\xF0\x9F\x98\x80\t\n" + Texts().utf8;
  for (auto _ : state) {
    dict::CharTable table;
    std::string out = dict::Utf8ToSjisText(input, table);
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(state, input.size());
}
void SjisToUtf8_Ours(benchmark::State& state) {
  const std::string& input = Texts().sjis;
  // Only read by this direction, so one empty table can serve all iterations.
  const dict::CharTable table;
  for (auto _ : state) {
    std::string out = dict::SjisToUtf8Text(input, table).bytes;
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(state, input.size());
}
void SjisToUtf8_Model(benchmark::State& state) {
  const std::string& input = Texts().sjis;
  const dict::CharTable table;
  for (auto _ : state) {
    std::string out = dict::SjisToUtf8TextModel(input, table).bytes;
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(state, input.size());
}
void SjisToUtf8_Iconv(benchmark::State& state) {
  const std::string& input = Texts().sjis;
  Iconv cd("CP932", "UTF-8");
  // Three bytes for each input byte is the worst case: a half-width katakana is one byte in CP932
  // and three in UTF-8.
  std::vector<char> out(input.size() * 3 + 64);
  for (auto _ : state) benchmark::DoNotOptimize(cd.Convert(input, out));
  Bytes(state, input.size());
}
void SjisToUtf8WithTable_Ours(benchmark::State& state) {
  dict::CharTable table;
  // Prepared outside the timed loop. The table filled here has to go with this text into the
  // conversion back, as it describes the characters that Shift_JIS lacks.
  const std::string input = dict::Utf8ToSjisText("\xF0\x9F\x98\x80\t\n" + Texts().utf8, table);
  for (auto _ : state) {
    std::string out = dict::SjisToUtf8Text(input, table).bytes;
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(state, input.size());
}

// Shared body of the validation benchmarks. The validator's type is a template parameter, so the
// compiler can inline the call and no indirect call is added to the time.
template <typename Validator>
void Validate(benchmark::State& state, bool real, Validator validate) {
  const std::string& input = real ? Texts().real : Texts().utf8;
  // Without this an absent file would be timed as an empty text. The benchmark is reported as
  // skipped and leaves no speed behind.
  if (input.empty()) {
    state.SkipWithError("no real dictionary");
    return;
  }
  for (auto _ : state) {
    const bool valid = validate(input);
    // The texts are meant to be valid, so a validator that says otherwise gets an error and not a
    // speed.
    if (!valid) state.SkipWithError("not valid");
    benchmark::DoNotOptimize(valid);
  }
  Bytes(state, input.size());
}

// These wrappers give every validator the same form, a string in and a bool out, whether it wants
// the string, a pointer and size, or iterators.
const auto kOurs = [](const std::string& s) { return jc::IsValidUtf8(s); };
const auto kOursScalar = [](const std::string& s) { return jc::IsValidUtf8Scalar(s); };
#if defined(YOMIKU_BENCH_SIMDJSON)
const auto kSimdjson = [](const std::string& s) {
  return simdjson::validate_utf8(s.data(), s.size());
};
#endif
#if defined(YOMIKU_BENCH_UTFCPP)
const auto kUtfcpp = [](const std::string& s) { return utf8::is_valid(s.begin(), s.end()); };
#endif

void ValidateGenerated_Ours(benchmark::State& s) {
  Validate(s, false, kOurs);
}
void ValidateGenerated_OursScalar(benchmark::State& s) {
  Validate(s, false, kOursScalar);
}
void ValidateReal_Ours(benchmark::State& s) {
  Validate(s, true, kOurs);
}
void ValidateReal_OursScalar(benchmark::State& s) {
  Validate(s, true, kOursScalar);
}
#if defined(YOMIKU_BENCH_SIMDJSON)
void ValidateGenerated_Simdjson(benchmark::State& s) {
  Validate(s, false, kSimdjson);
}
void ValidateReal_Simdjson(benchmark::State& s) {
  Validate(s, true, kSimdjson);
}
// Registered only when the library is built in. Otherwise the summary finds no entry under these
// names and prints 0 in that column.
BENCHMARK(ValidateGenerated_Simdjson);
BENCHMARK(ValidateReal_Simdjson);
#endif
#if defined(YOMIKU_BENCH_UTFCPP)
void ValidateGenerated_Utfcpp(benchmark::State& s) {
  Validate(s, false, kUtfcpp);
}
void ValidateReal_Utfcpp(benchmark::State& s) {
  Validate(s, true, kUtfcpp);
}
BENCHMARK(ValidateGenerated_Utfcpp);
BENCHMARK(ValidateReal_Utfcpp);
#endif

// The function's name becomes the benchmark's name, and main puts the same names together from
// parts, such as "Utf8ToSjis" + "_Iconv". A renamed function would show as 0 in the summary.
BENCHMARK(Utf8ToSjis_Ours);
BENCHMARK(Utf8ToSjis_Model);
BENCHMARK(Utf8ToSjis_Iconv);
BENCHMARK(Utf8ToSjisWithTable_Ours);
BENCHMARK(SjisToUtf8_Ours);
BENCHMARK(SjisToUtf8_Model);
BENCHMARK(SjisToUtf8_Iconv);
BENCHMARK(SjisToUtf8WithTable_Ours);
BENCHMARK(ValidateGenerated_Ours);
BENCHMARK(ValidateGenerated_OursScalar);
BENCHMARK(ValidateReal_Ours);
BENCHMARK(ValidateReal_OursScalar);

// Prints the usual console table and also keeps each benchmark's speed, so that main can work out
// the ratios once all have run.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> bytesPerSecond;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Lets single runs and the mean of repeated ones through. Median, deviation and the like
      // come under the same function name and would overwrite the speed.
      if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean") continue;
      const auto it = run.counters.find("bytes_per_second");
      // function_name leaves out suffixes such as "/repeats:3", so lookups work whatever options
      // were given. A later run replaces an earlier one of the same name.
      if (it != run.counters.end()) bytesPerSecond[run.run_name.function_name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so whatever is left for the next check is a
  // mistake.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Buffers& texts = Texts();
  std::printf("buffers: generated Shift_JIS %zu bytes, UTF-8 %zu; %s %zu bytes\n",
              texts.sjis.size(), texts.utf8.size(), texts.realName.c_str(), texts.real.size());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  // In millions of bytes a second, not 2^20. Gives 0 for a benchmark that has no result, as when a
  // filter left it out.
  const auto speed = [&](const std::string& name) {
    const auto it = recorder.bytesPerSecond.find(name);
    return it == recorder.bytesPerSecond.end() ? 0.0 : it->second / 1e6;
  };
  std::printf("\n%-22s %12s %12s %8s %12s %8s\n", "", "ours MB/s", "iconv MB/s", "ratio",
              "model MB/s", "ratio");
  for (const char* job : {"Utf8ToSjis", "SjisToUtf8"}) {
    const double ours = speed(std::string(job) + "_Ours"),
                 theirs = speed(std::string(job) + "_Iconv"),
                 model = speed(std::string(job) + "_Model");
    // iconv's speed divides both ratios, so the row is left out when it was not measured. With
    // ours at 3,000 and iconv at 500, the ratio prints as 6.0x.
    if (theirs > 0) {
      std::printf("%-22s %12.0f %12.0f %7.1fx %12.0f %7.1fx\n", job, ours, theirs, ours / theirs,
                  model, model / theirs);
    }
    std::printf("%-22s %12.0f  (one emoji: the table not empty)\n",
                (std::string(job) + " with table").c_str(),
                speed(std::string(job) + "WithTable_Ours"));
  }
  std::printf("\n%-22s %12s %12s %12s %12s\n", "validation MB/s", "ours", "ours scalar", "simdjson",
              "utfcpp");
  for (const char* text : {"Generated", "Real"}) {
    // Makes the first half of the name, "ValidateGenerated" or "ValidateReal". The suffixes below
    // pick the validator.
    const std::string v = std::string("Validate") + text;
    std::printf("%-22s %12.0f %12.0f %12.0f %12.0f\n", text, speed(v + "_Ours"),
                speed(v + "_OursScalar"), speed(v + "_Simdjson"), speed(v + "_Utfcpp"));
  }
  benchmark::Shutdown();
  return 0;
}
