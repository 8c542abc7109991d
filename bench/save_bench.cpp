// Saving the 200,000-entry generated dictionary in each code, fsync of the
// file and its folder included, beside the same grouping and conversion done
// by standard tools in the same run:
//
//   LC_ALL=C gawk -F'\t' '{...group by reading length, longest first...}' |
//     iconv -f SHIFT_JIS -t <code> > out
//
// Prints the median of several runs of both and their ratio. Needs gawk and
// iconv on the PATH.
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

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;

template <typename F>
double MedianMs(F&& run) {
  std::vector<double> ms;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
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

  std::printf("%-10s %12s %12s %8s %10s\n", "code", "yomiku ms", "gawk+iconv", "ratio", "MB");
  for (const Code& code : codes) {
    yomiku::bench::DictionaryOptions options;
    options.order = yomiku::bench::EntryOrder::Shuffled;
    options.halfWidthKana = code.halfWidthKana;
    // As a load leaves it: split and in reading order.
    dict::EntryList list;
    list.setText(yomiku::bench::GenerateDictionary(options));
    list.sort();

    const auto out = dir / "migemo-dict";
    const double ours = MedianMs([&] {
      const dict::TStringListLB output = dict::BuildSaveList(list, [](std::string_view) {});
      output.SaveToFileLB(out, code.charCode, jc::rcCrLf);
    });
    const auto bytes = std::filesystem::file_size(out);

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
    int status = 0;
    const double peer = MedianMs([&] { status |= std::system(command.c_str()); });
    if (status != 0) std::fprintf(stderr, "the peer failed (%d)\n", status);

    std::printf("%-10s %12.1f %12.1f %7.1fx %10.1f\n", code.name, ours, peer, peer / ours,
                static_cast<double>(bytes) / 1e6);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
