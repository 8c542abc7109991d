// Saving the 200,000-entry generated dictionary in each code, fsync of the
// file and its folder included, beside the same grouping and conversion done
// by standard tools in the same run:
//
//   LC_ALL=C gawk -F'\t' '{...group by reading length, longest first...}' |
//     iconv -f SHIFT_JIS -t <code> > out
//
// Prints the median of several runs of both and their ratio, and beside them
// the time of writing the finished file alone, the floor of a save. The two take
// turns, so that a busy spell of a shared machine falls on both alike. Needs
// gawk and iconv on the PATH.
#include <fcntl.h>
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
#include "dictionary/entry_list.h"
#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "jconvert/jconvert.h"
#include "platform/file_io.h"
#include "platform/safe_file_writer.h"

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 9;

double Ms(const Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SyncFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "yomiku-save-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;

  struct Code {
    const char* name;
    std::int32_t charCode;
    const char* iconvName;
    bool halfWidthKana;  // ISO-2022-JP has none
  } codes[] = {{"Shift_JIS", jc::ccSjis, "SHIFT_JIS", true},
               {"EUC-JP", jc::ccEuc, "EUC-JP", true},
               {"JIS", jc::ccJis, "ISO-2022-JP", false}};

  std::printf("%-10s %12s %12s %8s %10s %12s\n", "code", "yomiku ms", "gawk+iconv", "ratio", "MB",
              "write+fsync");
  for (const Code& code : codes) {
    yomiku::bench::DictionaryOptions options;
    options.order = yomiku::bench::EntryOrder::Shuffled;
    options.halfWidthKana = code.halfWidthKana;
    // As a load leaves it: split and in reading order.
    dict::EntryList list;
    list.setText(yomiku::bench::GenerateDictionary(options));
    list.sort();

    const auto out = dir / "migemo-dict";
    const auto save = [&] {
      const dict::TStringListLB output = dict::BuildSaveList(list, [](std::string_view) {});
      output.SaveToFileLB(out, code.charCode, jc::rcCrLf);
    };

    // The peer reads the list as it stands in memory, one line each.
    {
      std::string text;
      for (std::int32_t i = 0; i < list.count(); ++i) (text += list.line(i)) += '\n';
      std::ofstream(dir / "in", std::ios::binary).write(text.data(), text.size());
    }
    const std::string command =
        "LC_ALL=C gawk -F'\\t' '{n=length($1); a[n][++c[n]]=$0; if (n>m) m=n} END {for "
        "(i=m;i>0;i--) for (j=1;j<=c[i];j++) print a[i][j]}' < '" +
        (dir / "in").string() + "' | iconv -f SHIFT_JIS -t " + code.iconvName + " > '" +
        (dir / "peer").string() + "'";

    // What no save can go below: writing the finished bytes and bringing them
    // to the disk.
    save();
    const std::string fileBytes = yomiku::platform::ReadWholeFile(out);
    const auto writeOnly = [&] {
      yomiku::platform::SafeFileWriter file(out);
      file.write(fileBytes);
      file.commit();
    };

    std::vector<double> oursMs, peerMs, writeMs;
    int status = 0;
    for (int run = 0; run < kRuns; ++run) {
      auto start = Clock::now();
      save();
      oursMs.push_back(Ms(start));
      start = Clock::now();
      writeOnly();
      writeMs.push_back(Ms(start));
      start = Clock::now();
      status |= std::system(command.c_str());
      peerMs.push_back(Ms(start));
      // The peer's file would otherwise still be on its way to the disk
      // when our next save waits for its own.
      SyncFile(dir / "peer");
    }
    if (status != 0) std::fprintf(stderr, "the peer failed (%d)\n", status);
    const auto bytes = fileBytes.size();
    const double ours = Median(oursMs);
    const double peer = Median(peerMs);

    std::printf("%-10s %12.1f %12.1f %7.1fx %10.1f %12.1f\n", code.name, ours, peer, peer / ours,
                static_cast<double>(bytes) / 1e6, Median(writeMs));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
