// Opening a dictionary by the menu command's own path minus the dialog (read
// whole, detect, convert, split, sort, check), on the 200,000-entry generated
// dictionary in each code, in save order and shuffled, and on the real
// dictionary and its ten-fold copy (real_dictionaries.h), beside its peers
// measured in the same run, ours and the peer taking turns:
//
// - in the process: reading the file and one memchr pass over it (the floor
//   of any load), each timed right after the same work as the load, with
//   the pages cold and warm; with the load's own stages and the most heap it
//   held at once beside the file's size (the sort tells the check where its
//   work starts as it writes the lines, so a clean file's check costs
//   nothing and the sort's column holds that walk);
// - as whole processes: load_file FILE beside
//     iconv -f <the file's code> -t SHIFT_JIS FILE | LC_ALL=C sort > /dev/null
//   (-t CP932 from UTF-8: nkf's forms such as U+2014 have no SHIFT_JIS code)
//   and beside LC_ALL=C sort FILE > /dev/null; the read alone, in the
//   process and as load_file --read FILE, beside cat FILE > /dev/null
//   (both started with no shell between).
//
// A ratio is ours over the peer's time: below 1 is faster. Then the window's
// resident memory, empty and with the real (or the generated) dictionary
// loaded, and ShowPage on a page of 100 rows. Needs iconv, sort and cat.
// load_bench WORD runs only the rows whose data and code hold WORD.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dict_generator.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/unicode_text.h"
#include "heap_peak.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "peer_tools.h"
#include "platform/file_io.h"
#include "platform/qt/ui_services.h"
#include "real_dictionaries.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;
namespace bench = yomiku::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kName = "load_bench";

double Ms(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// A path as one word of a shell command.
std::string Q(const std::filesystem::path& path) {
  return bench::ShellQuoted(path.string());
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Runs a and b in turn, so that a busy spell of a shared machine falls on both
// alike; the medians of both.
template <typename A, typename B>
std::pair<double, double> Paired(A&& a, B&& b, int runs) {
  std::vector<double> as, bs;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    a();
    as.push_back(Ms(start));
    start = Clock::now();
    b();
    bs.push_back(Ms(start));
  }
  return {Median(as), Median(bs)};
}

// The forms need services; nothing here asks for a dialog.
class SilentServices : public yomiku::platform::UiServices {
 public:
  std::optional<std::filesystem::path> openDictionaryFile(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> openImportFile(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> saveDictionaryFile(QWidget*,
                                                          const std::filesystem::path&) override {
    return {};
  }
  bool confirm(QWidget*, const QString&) override { return false; }
  SaveChanges askSaveChanges(QWidget*, const QString&) override { return SaveChanges::Cancel; }
  void information(QWidget*, const QString&) override {}
  void error(QWidget*, const QString&) override {}
  std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                 const QString&) override {
    return {};
  }
  std::optional<std::uint32_t> pickColor(QWidget*, std::uint32_t) override { return {}; }
  void beepQuestion() override {}
  void beep() override {}
  void setBusyCursor() override {}
  void restoreCursor() override {}
};

// One load, with the time of each stage: the load reports each to its log.
struct Stages {
  double read = 0, convert = 0, split = 0, sort = 0, check = 0, total = 0;
};

dict::LoadedDictionary Load(const std::filesystem::path& path, Stages* stages = nullptr) {
  using namespace yomiku::literals;
  const auto start = Clock::now();
  yomiku::platform::TextBuffer bytes = yomiku::platform::ReadWholeFile(path);
  const auto read = Clock::now();
  // The log's own lines mark the stages; the lines between them (the format
  // found, the check's joins) are no stage.
  std::vector<std::pair<std::string, Clock::time_point>> marks;
  dict::LoadedDictionary loaded = dict::LoadDictionary(
      std::move(bytes),
      [&](std::string_view line) { marks.emplace_back(std::string(line), Clock::now()); }, [] {});
  const auto end = Clock::now();
  if (stages) {
    const auto at = [&](std::string_view line) {
      for (const auto& [text, time] : marks) {
        if (text == line) return time;
      }
      return end;
    };
    // The format found is told right after the conversion.
    const auto converted = [&] {
      for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
        if (marks[k].first == u8"文字コード変換"_sjis) return marks[k + 1].second;
      }
      return end;
    }();
    *stages = {Ms(start, read),
               Ms(at(u8"文字コード変換"_sjis), converted),
               Ms(converted, at(u8"完了"_sjis)),
               Ms(at(u8"ソート中"_sjis), at(u8"ソート完了"_sjis)),
               Ms(at(u8"チェック中"_sjis), at(u8"チェック完了"_sjis)),
               Ms(start, end)};
  }
  return loaded;
}

struct Input {
  std::string data;  // "generated, save order", "real x10", ...
  const char* code;
  const char* iconvName;
  std::filesystem::path path;
  std::size_t bytes;
};

// Reading the file into its own buffer and one memchr pass over it.
double FloorMs(const std::filesystem::path& path) {
  const auto start = Clock::now();
  const yomiku::platform::TextBuffer bytes = yomiku::platform::ReadWholeFile(path);
  const void* hit = std::memchr(bytes.data(), 0, bytes.size());
  if (hit != nullptr) std::fprintf(stderr, "a NUL in %s\n", path.c_str());
  return Ms(start);
}

// The load and its floor are each timed right after the same untimed work,
// in two states: "cold", right after a load whose list was freed and the
// heap trimmed (malloc_trim), as a window's next open or a fresh process
// meets the kernel's pages; "warm", right after a read of the file alone,
// whose freed pages the next read gets back. On this kind of machine a
// fresh page costs microseconds and a read into the huge pages a read just
// gave back takes a third of one into cold ones, so a step timed after the
// other kind of step would set a warm read against a cold one.
void InProcessRow(const Input& in) {
  // A load of the real dictionary takes about 2 ms and its floor about 1:
  // a busy spell of a shared machine moves either by half, and the more turns
  // the less it moves their medians.
  const int runs = in.bytes > 20'000'000 ? 5 : 31;
  std::vector<double> coldMs, coldFloorMs, warmMs, warmFloorMs;
  std::vector<Stages> stages;
  std::size_t listBytes = 0;
  std::size_t peak = 0;
  const auto afterLoad = [&] {
    Load(in.path);
    malloc_trim(0);
  };
  for (int i = 0; i < runs; ++i) {
    afterLoad();
    Stages s;
    bench::ResetHeapPeak();
    {
      const dict::LoadedDictionary loaded = Load(in.path, &s);
      listBytes = loaded.entries.memoryBytes();
    }
    peak = std::max(peak, bench::HeapPeakSinceReset());
    stages.push_back(s);
    coldMs.push_back(s.total);
    afterLoad();
    coldFloorMs.push_back(FloorMs(in.path));

    FloorMs(in.path);
    Stages warm;
    Load(in.path, &warm);
    warmMs.push_back(warm.total);
    FloorMs(in.path);
    warmFloorMs.push_back(FloorMs(in.path));
  }
  const auto stage = [&](double Stages::*field) {
    std::vector<double> v;
    for (const Stages& s : stages) v.push_back(s.*field);
    return Median(v);
  };
  const double cold = Median(coldMs);
  const double coldFloor = Median(coldFloorMs);
  const double warm = Median(warmMs);
  const double warmFloor = Median(warmFloorMs);
  const double mb = static_cast<double>(in.bytes);
  std::printf(
      "%-22s %-9s %6.1f %6.1f %6.1f %7.1f %6.1f %6.1f %6.1f %8.1f %6.2f %6.1f %8.1f %6.2f %6.2f "
      "%6.2f\n",
      in.data.c_str(), in.code, mb / 1e6, cold, stage(&Stages::read), stage(&Stages::convert),
      stage(&Stages::split), stage(&Stages::sort), stage(&Stages::check), coldFloor,
      cold / coldFloor, warm, warmFloor, warm / warmFloor, static_cast<double>(peak) / mb,
      static_cast<double>(listBytes) / mb);
}

void ProcessRow(const Input& in, const std::filesystem::path& loadFile) {
  const int runs = in.bytes > 20'000'000 ? 5 : 11;
  const std::string ours = Q(loadFile) + " " + Q(in.path);
  const std::string target =
      std::string_view(in.iconvName) == "UTF-8" ? " -t CP932 " : " -t SHIFT_JIS ";
  const std::string pipe = std::string("iconv -f ") + in.iconvName + target + Q(in.path) +
                           " | LC_ALL=C sort > /dev/null";
  const std::string sort = "LC_ALL=C sort " + Q(in.path) + " > /dev/null";
  bench::CheckPeer(kName, ours);
  bench::CheckPeer(kName, pipe);
  const auto run = [](const std::string& command) {
    return [&command] { bench::RunPeer(kName, command); };
  };
  const auto [oursPipe, pipeMs] = Paired(run(ours), run(pipe), runs);
  const auto [oursSort, sortMs] = Paired(run(ours), run(sort), runs);
  // The read alone beside cat, which reads the file once as well: in this
  // process, where it reads again and again, and as a fresh process. Both
  // programs are started with no shell between, which would add its own
  // start to each.
  const std::vector<std::string> cat{"cat", in.path.string()};
  const std::vector<std::string> fresh{loadFile.string(), "--read", in.path.string()};
  const auto direct = [](const std::vector<std::string>& argv) {
    return [&argv] { bench::RunDirect(kName, argv); };
  };
  const auto [readMs, catMs] = Paired(
      [&] {
        const yomiku::platform::TextBuffer bytes = yomiku::platform::ReadWholeFile(in.path);
        if (bytes.empty()) std::fprintf(stderr, "%s is empty\n", in.path.c_str());
      },
      direct(cat), runs);
  // A fresh process's first touch of a huge page costs 0.1-2 ms here: the
  // more turns, the less one such spell moves the median.
  const auto [freshMs, freshCatMs] =
      Paired(direct(fresh), direct(cat), in.bytes > 20'000'000 ? runs : 31);
  const double ourMs = (oursPipe + oursSort) / 2;
  std::printf(
      "%-22s %-9s %6.1f %8.1f %9.1f %6.2f %8.1f %6.2f %7.2f %7.2f %6.2f %7.2f %7.2f %6.2f\n",
      in.data.c_str(), in.code, static_cast<double>(in.bytes) / 1e6, ourMs, pipeMs,
      oursPipe / pipeMs, sortMs, oursSort / sortMs, readMs, catMs, readMs / catMs, freshMs,
      freshCatMs, freshMs / freshCatMs);
}

// What a process costs before it reads a byte: load_file and cat of a file of
// one line. Ours loads the C++ runtime and starts the same way for every
// file, which at 1x is a good part of the fresh read's ratio to cat.
void ProcessStart(const std::filesystem::path& loadFile, const std::filesystem::path& dir) {
  const std::filesystem::path one = dir / "one-line";
  std::ofstream(one, std::ios::binary) << "a\tb\n";
  const std::vector<std::string> ours{loadFile.string(), one.string()};
  const std::vector<std::string> cat{"cat", one.string()};
  const auto [oursMs, catMs] =
      Paired([&] { bench::RunDirect(kName, ours); }, [&] { bench::RunDirect(kName, cat); }, 21);
  std::printf("process start (a file of one line): load_file %.2f, cat %.2f, x %.2f\n", oursMs,
              catMs, oursMs / catMs);
}

// load_bench WORD runs only the rows whose data and code, as printed, hold
// WORD ("real x10", "EUC-JP").
bool Chosen(const Input& in, const std::string& filter) {
  return (in.data + " " + in.code).find(filter) != std::string::npos;
}

std::size_t ResidentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string ToUtf8(std::string_view sjis) {
  return dict::SjisToUtf8Text(sjis, dict::CharTable()).bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string filter = argc > 1 ? argv[1] : "";
  bench::RequirePeers(kName, {"iconv", "sort", "cat", "bash"});
  const std::filesystem::path loadFile = std::filesystem::path(argv[0]).parent_path() / "load_file";
  if (!std::filesystem::exists(loadFile)) {
    std::fprintf(stderr, "%s: %s is missing; build the load_file target\n", kName,
                 loadFile.c_str());
    return 1;
  }

  std::string pattern =
      (std::filesystem::temp_directory_path() / "yomiku-load-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;

  std::vector<Input> inputs;
  struct Code {
    const char* name;
    const char* iconvName;
    bool halfWidthKana;  // ISO-2022-JP has none
    std::string (*fromSjis)(std::string_view);
  } codes[] = {{"Shift_JIS", "SHIFT_JIS", true, nullptr},
               {"EUC-JP", "EUC-JP", true, &jc::SjisToEuc},
               {"JIS", "ISO-2022-JP", false, &jc::SjisToJis},
               {"UTF-8", "UTF-8", true, &ToUtf8}};
  struct Order {
    const char* name;
    bench::EntryOrder order;
  } orders[] = {{"generated, save order", bench::EntryOrder::Save},
                {"generated, shuffled", bench::EntryOrder::Shuffled}};
  for (const Code& code : codes) {
    for (const Order& order : orders) {
      bench::DictionaryOptions options;
      options.order = order.order;
      options.halfWidthKana = code.halfWidthKana;
      const std::string sjis = bench::GenerateDictionary(options);
      const std::string bytes = code.fromSjis ? code.fromSjis(sjis) : sjis;
      const auto path = dir / (std::string(code.name) + "-" + std::to_string(inputs.size()));
      std::ofstream(path, std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      inputs.push_back({order.name, code.name, code.iconvName, path, bytes.size()});
    }
  }
  std::filesystem::path windowFile = inputs.front().path;
  for (const bench::RealDictionary& real : bench::RealDictionaries()) {
    inputs.push_back({real.name, real.code, real.iconvName, real.path,
                      static_cast<std::size_t>(std::filesystem::file_size(real.path))});
    if (real.name == "real" && real.charCode == jc::ccEuc) windowFile = real.path;
  }

  // The window first, before the loads below leave the heap grown.
  SilentServices services;
  mainForm = new TmainForm(services, dir / "yomiku.ini");
  mainForm->FormCreate();
  configForm = new TconfigForm(services, mainForm);
  configForm->FormCreate();
  mainForm->show();
  app.processEvents();
  const std::size_t emptyRss = ResidentBytes();
  *mainForm->dictList = std::move(Load(windowFile).entries);
  mainForm->countPerPage = 100;
  mainForm->topIndex = 0;
  mainForm->ShowPage();
  app.processEvents();
  const std::size_t loadedRss = ResidentBytes();
  const auto fileBytes = static_cast<double>(std::filesystem::file_size(windowFile));
  std::printf(
      "window RSS: empty %.1f MB, with %s loaded %.1f MB: grown by %.2f times the file's %.1f "
      "MB\n\n",
      static_cast<double>(emptyRss) / 1e6, windowFile.filename().c_str(),
      static_cast<double>(loadedRss) / 1e6,
      (static_cast<double>(loadedRss) - static_cast<double>(emptyRss)) / fileBytes,
      fileBytes / 1e6);

  std::printf(
      "In the process (ms; x: load over read+memchr; cold: each right after a load, its pages "
      "given back, with the load's stages; warm: each right after a read of the file alone; "
      "peak, list: heap over file bytes)\n");
  std::printf("%-22s %-9s %6s %6s %6s %7s %6s %6s %6s %8s %6s %6s %8s %6s %6s %6s\n", "data",
              "code", "MB", "cold", "read", "convert", "split", "sort", "check", "read+chr", "x",
              "warm", "read+chr", "x", "peak", "list");
  for (const Input& in : inputs) {
    if (Chosen(in, filter)) InProcessRow(in);
  }

  std::printf(
      "\nWhole processes (ms; x: ours over the peer; read: ReadWholeFile in this process, "
      "fresh: load_file --read; cat and fresh started with no shell)\n");
  ProcessStart(loadFile, dir);
  std::printf("%-22s %-9s %6s %8s %9s %6s %8s %6s %7s %7s %6s %7s %7s %6s\n", "data", "code", "MB",
              "yomiku", "iconv|srt", "x", "sort", "x", "read", "cat", "x", "fresh", "cat", "x");
  for (const Input& in : inputs) {
    if (Chosen(in, filter)) ProcessRow(in, loadFile);
  }

  // ShowPage of a page of 100 rows, on the loaded list, at pages all over it.
  const std::int32_t n = mainForm->dictList->count();
  std::int32_t page = 0;
  const auto turnPage = [&] {
    mainForm->topIndex = static_cast<std::int32_t>((std::int64_t{page++} * 7919 * 100) % n);
    mainForm->ShowPage();
  };
  std::vector<double> showMs, paintMs;
  for (int i = 0; i < 201; ++i) {
    const auto start = Clock::now();
    turnPage();
    showMs.push_back(Ms(start));
  }
  for (int i = 0; i < 51; ++i) {
    const auto start = Clock::now();
    turnPage();
    mainForm->wordsYomiListView->viewport()->repaint();
    paintMs.push_back(Ms(start));
  }
  std::printf("\nShowPage, 100 rows: %.3f ms (with the repaint that follows: %.3f ms)\n",
              Median(showMs), Median(paintMs));

  delete configForm;
  delete mainForm;
  std::filesystem::remove_all(dir);
  return 0;
}
