// Saving a dictionary in each code, fsync of the file and its folder
// included: the 200,000-entry generated dictionary, and the real dictionary
// and its ten-fold copy (real_dictionaries.h) as a load leaves them, beside
// two peers measured in the same run:
//
// - the same grouping and conversion done by standard tools:
//     LC_ALL=C gawk -F'\t' '{...group by reading length, longest first...}' |
//       iconv -f SHIFT_JIS -t <code> > out
// - the floor of any save, copying the finished bytes and bringing them to the
//   disk: cp FILE out && sync out (sync of that one file, not of the whole
//   machine, whose other writers are none of this run's business).
//
// Prints the median of several runs of each, taking turns so that a busy spell
// of a shared machine falls on all alike, and ours over each peer's time
// (below 1 is faster); beside them the time of writing the finished bytes
// from the process (SafeFileWriter alone). A real dictionary saved in its own
// form (code, line breaks, JIS escapes, as the window saves it) must give back
// its file byte for byte; the last column says so.
// Needs gawk, iconv, cp and sync. save_bench WORD runs only the rows whose
// data and code hold WORD.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dict_generator.h"
#include "dictionary/char_table.h"
#include "dictionary/entry_list.h"
#include "dictionary/file_format.h"
#include "dictionary/load_dictionary.h"
#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "jconvert/jconvert.h"
#include "peer_tools.h"
#include "platform/file_io.h"
#include "platform/safe_file_writer.h"
#include "real_dictionaries.h"

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;
namespace bench = yomiku::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kName = "save_bench";

double Ms(const Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A save lets the file it replaced go on a thread of its own, whose blocks
// are then freed; the next command timed waits until that is over, so that
// it does not pay for it.
void Settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

void SyncFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A path as one word of a shell command.
std::string Q(const std::filesystem::path& path) {
  return bench::ShellQuoted(path.string());
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

struct Job {
  std::string data;
  const char* code;
  const char* iconvName;
  dict::FileFormat format;  // a real dictionary's own, as its load found it
  dict::EntryList list;
  dict::CharTable table;
  std::filesystem::path original;  // the file the list was loaded from, if real
};

void Row(Job& job, const std::filesystem::path& dir) {
  const auto out = dir / "migemo-dict";
  const auto save = [&] {
    const dict::TStringListLB output = dict::BuildSaveList(job.list, [](std::string_view) {});
    output.SaveToFileLB(out, job.format, job.table);
  };

  // The peer reads the list as it stands in memory, one line each.
  {
    std::string text;
    for (std::int32_t i = 0; i < job.list.count(); ++i) (text += job.list.line(i)) += '\n';
    std::ofstream(dir / "in", std::ios::binary).write(text.data(), text.size());
  }
  // Toward UTF-8 the text's codes beyond Shift_JIS are CP932's.
  const std::string from = job.format.charCode == jc::ccUtf8 ? "CP932" : "SHIFT_JIS";
  const std::string gawk =
      "LC_ALL=C gawk -F'\\t' '{n=length($1); a[n][++c[n]]=$0; if (n>m) m=n} END {for "
      "(i=m;i>0;i--) for (j=1;j<=c[i];j++) print a[i][j]}' < " +
      Q(dir / "in") + " | iconv -f " + from + " -t " + job.iconvName + " > " + Q(dir / "peer");

  save();
  const std::string fileBytes = yomiku::platform::ReadWholeFile(out).takeString();
  const std::string same = job.original.empty() ? "-"
                           : fileBytes == yomiku::platform::ReadWholeFile(job.original).view()
                               ? "yes"
                               : "NO";
  std::ofstream(dir / "finished", std::ios::binary).write(fileBytes.data(), fileBytes.size());
  const std::string copy =
      "cp " + Q(dir / "finished") + " " + Q(dir / "copy") + " && sync " + Q(dir / "copy");
  bench::CheckPeer(kName, gawk);
  bench::CheckPeer(kName, copy);
  const auto writeOnly = [&] {
    yomiku::platform::SafeFileWriter file(out);
    file.write(fileBytes);
    file.commit();
  };

  const int runs = fileBytes.size() > 20'000'000 ? 5 : 9;
  std::vector<double> oursMs, gawkMs, copyMs, writeMs;
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    save();
    oursMs.push_back(Ms(start));
    Settle();
    start = Clock::now();
    bench::RunPeer(kName, copy);
    copyMs.push_back(Ms(start));
    start = Clock::now();
    writeOnly();
    writeMs.push_back(Ms(start));
    Settle();
    start = Clock::now();
    bench::RunPeer(kName, gawk);
    gawkMs.push_back(Ms(start));
    // The peer's file would otherwise still be on its way to the disk when
    // our next save waits for its own.
    SyncFile(dir / "peer");
  }
  const double ours = Median(oursMs);
  const double peer = Median(gawkMs);
  const double floor = Median(copyMs);
  std::printf("%-10s %-9s %6.1f %8.1f %10.1f %6.2f %8.1f %6.2f %8.1f %5s\n", job.data.c_str(),
              job.code, static_cast<double>(fileBytes.size()) / 1e6, ours, peer, ours / peer, floor,
              ours / floor, Median(writeMs), same.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // save_bench WORD runs only the rows whose data and code, as printed, hold
  // WORD ("real x10", "EUC-JP").
  const std::string filter = argc > 1 ? argv[1] : "";
  const auto chosen = [&](const std::string& data, const char* code) {
    return (data + " " + code).find(filter) != std::string::npos;
  };
  bench::RequirePeers(kName, {"gawk", "iconv", "cp", "sync", "bash"});
  std::string pattern =
      (std::filesystem::temp_directory_path() / "yomiku-save-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;

  std::printf("(ms; x: ours over the peer's time)\n");
  std::printf("%-10s %-9s %6s %8s %10s %6s %8s %6s %8s %5s\n", "data", "code", "MB", "yomiku",
              "gawk+iconv", "x", "cp+sync", "x", "write", "same");
  struct Code {
    const char* name;
    std::int32_t charCode;
    const char* iconvName;
    bool halfWidthKana;  // ISO-2022-JP has none
  } codes[] = {{"Shift_JIS", jc::ccSjis, "SHIFT_JIS", true},
               {"EUC-JP", jc::ccEuc, "EUC-JP", true},
               {"JIS", jc::ccJis, "ISO-2022-JP", false}};
  for (const Code& code : codes) {
    if (!chosen("generated", code.name)) continue;
    bench::DictionaryOptions options;
    options.order = bench::EntryOrder::Shuffled;
    options.halfWidthKana = code.halfWidthKana;
    // As a load leaves it: split and in reading order.
    dict::FileFormat format;
    format.charCode = code.charCode;
    format.returnCode = jc::rcCrLf;
    Job job{"generated", code.name, code.iconvName, format, {}, {}, {}};
    job.list.setText(bench::GenerateDictionary(options));
    job.list.sort();
    Row(job, dir);
  }
  for (const bench::RealDictionary& real : bench::RealDictionaries()) {
    if (!chosen(real.name, real.code)) continue;
    dict::LoadedDictionary loaded = dict::LoadDictionary(
        yomiku::platform::ReadWholeFile(real.path), [](std::string_view) {}, [] {});
    Job job{real.name,
            real.code,
            real.iconvName,
            loaded.format,
            std::move(loaded.entries),
            std::move(loaded.table),
            real.name == "real" ? real.path : std::filesystem::path()};
    Row(job, dir);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
