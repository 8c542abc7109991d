// Conversion and detection speed against glibc's iconv on the same buffers in
// the same run: a generated dictionary of 200,000 entries in each code, and
// the real dictionary and its ten-fold copy (real_dictionaries.h), each
// converted in one call (UTF-8 too, beside iconv's CP932, and the conversions
// a load makes in the file's own bytes, and those that grow into a buffer of
// huge pages, beside iconv's conversion of the same file). After Google Benchmark's own table, a
// summary gives MB/s of both and the ratio.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dict_generator.h"
#include "dictionary/char_table.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/unicode.h"
#include "platform/file_io.h"
#include "platform/large_buffer.h"
#include "real_dictionaries.h"

namespace jc = yomiku::jconvert;

namespace {

struct Buffers {
  std::string sjis, euc, sjisNoHalfWidth, jis, sevenBit;
};

const Buffers& Texts() {
  static const Buffers buffers = [] {
    Buffers b;
    b.sjis = yomiku::bench::GenerateDictionary();
    b.euc = jc::SjisToEuc(b.sjis);
    // ISO-2022-JP has no half-width katakana, so iconv needs a text without.
    yomiku::bench::DictionaryOptions options;
    options.halfWidthKana = false;
    b.sjisNoHalfWidth = yomiku::bench::GenerateDictionary(options);
    b.jis = jc::SjisToJis(b.sjisNoHalfWidth);
    // The same shape in 7-bit bytes: each byte above 0x7F becomes a letter.
    b.sevenBit = b.sjis;
    for (char& ch : b.sevenBit) {
      const auto u = static_cast<unsigned char>(ch);
      if (u > 0x7F) ch = static_cast<char>('A' + u % 26);
    }
    return b;
  }();
  return buffers;
}

// One iconv conversion of the whole input into a buffer allocated outside the
// timing, so that iconv is measured at its best.
class Iconv {
 public:
  Iconv(const char* from, const char* to) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "iconv cannot convert %s to %s\n", from, to);
      std::exit(1);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  std::size_t Convert(std::string_view input, std::vector<char>& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1)) {
      std::fprintf(stderr, "iconv stopped at byte %zu: %s\n", input.size() - inLeft,
                   std::strerror(errno));
      std::exit(1);
    }
    return out.size() - outLeft;
  }

 private:
  iconv_t cd_;
};

void Ours(benchmark::State& state, const std::string& input,
          std::string (*convert)(std::string_view)) {
  for (auto _ : state) {
    std::string out = convert(input);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// A conversion of a text the caller gives up, as a load hands over the
// file's bytes: each run converts a fresh copy, made outside the timing (and
// its pages touched by the copy, as the read touches a file's).
void OursOwned(benchmark::State& state, const std::string& input,
               std::string (*convert)(std::string&&)) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = input;
    state.ResumeTiming();
    std::string out = convert(std::move(copy));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

std::string Utf8ToSjisView(std::string_view text) {
  yomiku::dictionary::CharTable table;
  return yomiku::dictionary::Utf8ToSjisText(text, table);
}
std::string Utf8ToSjisOwned(std::string&& text) {
  yomiku::dictionary::CharTable table;
  return yomiku::dictionary::Utf8ToSjisTextInPlace(std::move(text), 0, table);
}
std::string EucToSjisOwned(std::string&& text) {
  return jc::EucToSjisInPlace(std::move(text));
}
std::string JisToSjisOwned(std::string&& text) {
  return jc::JisToSjisInPlace(std::move(text));
}
// The JIS load's pass over a share: converted aside and walked in the same
// pass; then joined into a fresh string, or (the owned form) copied back over
// the text's own bytes, as the load does.
std::string JisToSjisPiecesView(std::string_view text) {
  const jc::JisPieces pieces = jc::JisToSjisPieces(text);
  std::string out(pieces.size, '\0');
  pieces.copyTo(out.data());
  return out;
}
std::string JisToSjisPiecesOwned(std::string&& text) {
  std::string owned = std::move(text);
  const jc::JisPieces pieces = jc::JisToSjisPieces(owned);
  pieces.copyTo(owned.data());
  owned.resize(pieces.size);
  return owned;
}
std::string SjisToUtf8View(std::string_view text) {
  return yomiku::dictionary::SjisToUtf8Text(text, yomiku::dictionary::CharTable()).bytes;
}

// A conversion that grows, into a buffer of platform's LargeBuffer (made in
// the timing, as a save would make it): huge pages for the fresh memory.
void OursInto(benchmark::State& state, const std::string& input, std::size_t room,
              void (*convert)(std::string_view, std::string&)) {
  for (auto _ : state) {
    std::string out = yomiku::platform::LargeBuffer(room);
    convert(input, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void SjisToEucInto(std::string_view text, std::string& out) {
  jc::SjisToEuc(text, out);
}
void SjisToJisInto(std::string_view text, std::string& out) {
  jc::SjisToJis(text, jc::JisAscii::Roman, jc::JisKana::FullWidth, out);
}
std::size_t SjisToJisRoom(std::size_t bytes) {
  return jc::SjisToJisRoom(bytes);
}
void SjisToUtf8Into(std::string_view text, std::string& out) {
  out = yomiku::dictionary::SjisToUtf8Text(text, yomiku::dictionary::CharTable(),
                                           yomiku::dictionary::Utf8For::File, std::move(out))
            .bytes;
}

void Theirs(benchmark::State& state, const std::string& input, const char* from, const char* to) {
  Iconv cd(from, to);
  std::vector<char> out(input.size() * 3 + 64);
  for (auto _ : state) {
    benchmark::DoNotOptimize(cd.Convert(input, out));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void EucToSjis_Ours(benchmark::State& s) {
  Ours(s, Texts().euc, jc::EucToSjis);
}
void EucToSjis_Iconv(benchmark::State& s) {
  Theirs(s, Texts().euc, "EUC-JP", "SHIFT_JIS");
}
void SjisToEuc_Ours(benchmark::State& s) {
  Ours(s, Texts().sjis, jc::SjisToEuc);
}
void SjisToEuc_Iconv(benchmark::State& s) {
  Theirs(s, Texts().sjis, "SHIFT_JIS", "EUC-JP");
}
void JisToSjis_Ours(benchmark::State& s) {
  Ours(s, Texts().jis, jc::JisToSjis);
}
void JisToSjis_Iconv(benchmark::State& s) {
  Theirs(s, Texts().jis, "ISO-2022-JP", "SHIFT_JIS");
}
void SjisToJis_Ours(benchmark::State& s) {
  Ours(s, Texts().sjisNoHalfWidth, jc::SjisToJis);
}
void SjisToJis_Iconv(benchmark::State& s) {
  Theirs(s, Texts().sjisNoHalfWidth, "SHIFT_JIS", "ISO-2022-JP");
}
// The UTF-8 save's conversion; CP932 takes nkf's forms, as the real rows say.
void SjisToUtf8_Ours(benchmark::State& s) {
  Ours(s, Texts().sjis, SjisToUtf8View);
}
void SjisToUtf8_Iconv(benchmark::State& s) {
  Theirs(s, Texts().sjis, "CP932", "UTF-8");
}

void DetectSevenBit_Ours(benchmark::State& state) {
  const std::string& input = Texts().sevenBit;
  for (auto _ : state) benchmark::DoNotOptimize(jc::DetectCharCode(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
// iconv's nearest job: checking that the text is ASCII while converting it.
void DetectSevenBit_Iconv(benchmark::State& s) {
  Theirs(s, Texts().sevenBit, "ASCII", "UTF-8");
}
// Memory speed: one memchr pass over the text for a byte it does not hold.
void DetectSevenBit_Memchr(benchmark::State& state) {
  const std::string& input = Texts().sevenBit;
  for (auto _ : state) benchmark::DoNotOptimize(std::memchr(input.data(), 0x80, input.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Conversion with half-width katakana, where iconv cannot take part.
void EucToJis_Ours(benchmark::State& s) {
  Ours(s, Texts().euc, jc::EucToJis);
}
void JisToEuc_Ours(benchmark::State& s) {
  Ours(s, Texts().jis, jc::JisToEuc);
}
void ConvertCharCodeToSjis_FromEuc(benchmark::State& state) {
  const std::string& input = Texts().euc;
  for (auto _ : state) {
    std::string out = jc::ConvertCharCode(input, jc::ccSjis);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK(EucToSjis_Ours);
BENCHMARK(EucToSjis_Iconv);
BENCHMARK(SjisToEuc_Ours);
BENCHMARK(SjisToEuc_Iconv);
BENCHMARK(JisToSjis_Ours);
BENCHMARK(JisToSjis_Iconv);
BENCHMARK(SjisToJis_Ours);
BENCHMARK(SjisToJis_Iconv);
BENCHMARK(SjisToUtf8_Ours);
BENCHMARK(SjisToUtf8_Iconv);
BENCHMARK(DetectSevenBit_Ours);
BENCHMARK(DetectSevenBit_Iconv);
BENCHMARK(DetectSevenBit_Memchr);
BENCHMARK(EucToJis_Ours);
BENCHMARK(JisToEuc_Ours);
BENCHMARK(ConvertCharCodeToSjis_FromEuc);

// Keeps the console output and records each benchmark's bytes per second.
class Recorder : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> bytesPerSecond;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean") continue;
      const auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end()) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      bytesPerSecond[name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The real dictionary's files, read once; each conversion of the real text
// is registered by name ("EucToSjis_Ours/real x10"), ours beside iconv's.
std::vector<std::string>& RealTexts() {
  static std::vector<std::string> texts;
  return texts;
}

std::vector<std::string> RegisterReal() {
  struct Job {
    const char* name;
    std::int32_t from;
    std::string (*ours)(std::string_view);
    const char* iconvFrom;
    const char* iconvTo;
    bool fromSjis;  // converts the Shift_JIS file, else the file of code from
    std::string (*owned)(std::string&&) = nullptr;  // the same in the text's own bytes
    // The same into a LargeBuffer of room(the text's size).
    void (*into)(std::string_view, std::string&) = nullptr;
    std::size_t (*room)(std::size_t) = nullptr;
  } jobs[] = {
      {"EucToSjis", jc::ccEuc, jc::EucToSjis, "EUC-JP", "SHIFT_JIS", false, EucToSjisOwned},
      {"SjisToEuc", jc::ccEuc, jc::SjisToEuc, "SHIFT_JIS", "EUC-JP", true, nullptr, SjisToEucInto,
       jc::SjisToEucRoom},
      {"JisToSjis", jc::ccJis, jc::JisToSjis, "ISO-2022-JP", "SHIFT_JIS", false, JisToSjisOwned},
      {"JisToSjisPieces", jc::ccJis, JisToSjisPiecesView, "ISO-2022-JP", "SHIFT_JIS", false,
       JisToSjisPiecesOwned},
      {"SjisToJis", jc::ccJis, jc::SjisToJis, "SHIFT_JIS", "ISO-2022-JP", true, nullptr,
       SjisToJisInto, SjisToJisRoom},
      // nkf's forms, which CP932 takes and SHIFT_JIS does not.
      {"Utf8ToSjis", jc::ccUtf8, Utf8ToSjisView, "UTF-8", "CP932", false, Utf8ToSjisOwned},
      {"SjisToUtf8", jc::ccUtf8, SjisToUtf8View, "CP932", "UTF-8", true, nullptr, SjisToUtf8Into,
       yomiku::dictionary::SjisToUtf8Room}};
  std::vector<std::string> sizes;
  const auto real = yomiku::bench::RealDictionaries();
  RealTexts().reserve(real.size());
  for (const auto& file : real) {
    RealTexts().push_back(yomiku::platform::ReadWholeFile(file.path).takeString());
    if (std::find(sizes.begin(), sizes.end(), file.name) == sizes.end()) {
      sizes.push_back(file.name);
    }
  }
  const auto text = [&](const std::string& size, std::int32_t code) -> const std::string* {
    for (std::size_t i = 0; i < real.size(); ++i) {
      if (real[i].name == size && real[i].charCode == code) return &RealTexts()[i];
    }
    return nullptr;
  };
  for (const std::string& size : sizes) {
    for (const Job& job : jobs) {
      const std::string* input = text(size, job.fromSjis ? jc::ccSjis : job.from);
      if (input == nullptr) continue;
      benchmark::RegisterBenchmark(
          (std::string(job.name) + "_Ours/" + size).c_str(),
          [input, job](benchmark::State& s) { Ours(s, *input, job.ours); });
      benchmark::RegisterBenchmark(
          (std::string(job.name) + "_Iconv/" + size).c_str(),
          [input, job](benchmark::State& s) { Theirs(s, *input, job.iconvFrom, job.iconvTo); });
      if (job.into != nullptr) {
        benchmark::RegisterBenchmark((std::string(job.name) + "Huge_Ours/" + size).c_str(),
                                     [input, job](benchmark::State& s) {
                                       OursInto(s, *input, job.room(input->size()), job.into);
                                     });
      }
      if (job.owned != nullptr) {
        benchmark::RegisterBenchmark(
            (std::string(job.name) + "InPlace_Ours/" + size).c_str(),
            [input, job](benchmark::State& s) { OursOwned(s, *input, job.owned); });
      }
    }
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const Buffers& texts = Texts();
  const std::vector<std::string> realSizes = RegisterReal();
  std::printf(
      "buffers: Shift_JIS %zu bytes, EUC-JP %zu, JIS %zu (from %zu without half-width kana), 7-bit "
      "%zu\n",
      texts.sjis.size(), texts.euc.size(), texts.jis.size(), texts.sjisNoHalfWidth.size(),
      texts.sevenBit.size());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);

  std::printf("\n%-22s %-10s %12s %12s %8s\n", "", "text", "ours MB/s", "iconv MB/s", "ratio");
  std::vector<std::string> suffixes{""};
  for (const std::string& size : realSizes) suffixes.push_back("/" + size);
  for (const std::string& suffix : suffixes) {
    // In place: beside iconv's conversion of the same file.
    for (const auto& [job, peer] : std::initializer_list<std::pair<const char*, const char*>>{
             {"EucToSjis", "EucToSjis"},
             {"EucToSjisInPlace", "EucToSjis"},
             {"SjisToEuc", "SjisToEuc"},
             {"SjisToEucHuge", "SjisToEuc"},
             {"JisToSjis", "JisToSjis"},
             {"JisToSjisInPlace", "JisToSjis"},
             {"JisToSjisPieces", "JisToSjisPieces"},
             {"JisToSjisPiecesInPlace", "JisToSjisPieces"},
             {"SjisToJis", "SjisToJis"},
             {"SjisToJisHuge", "SjisToJis"},
             {"Utf8ToSjis", "Utf8ToSjis"},
             {"Utf8ToSjisInPlace", "Utf8ToSjis"},
             {"SjisToUtf8", "SjisToUtf8"},
             {"SjisToUtf8Huge", "SjisToUtf8"},
             {"DetectSevenBit", "DetectSevenBit"}}) {
      const auto ours = recorder.bytesPerSecond.find(std::string(job) + "_Ours" + suffix);
      const auto theirs = recorder.bytesPerSecond.find(std::string(peer) + "_Iconv" + suffix);
      if (ours == recorder.bytesPerSecond.end() || theirs == recorder.bytesPerSecond.end()) {
        continue;
      }
      std::printf("%-22s %-10s %12.0f %12.0f %7.1fx\n", job,
                  suffix.empty() ? "generated" : suffix.c_str() + 1, ours->second / 1e6,
                  theirs->second / 1e6, ours->second / theirs->second);
    }
  }
  const auto memchrSpeed = recorder.bytesPerSecond.find("DetectSevenBit_Memchr");
  if (memchrSpeed != recorder.bytesPerSecond.end()) {
    std::printf("%-16s %12.0f  (memory speed: one memchr pass)\n", "memchr",
                memchrSpeed->second / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
