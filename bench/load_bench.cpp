// Opening the 200,000-entry generated dictionary in each code, in save order
// and shuffled, by the menu command's own path minus the dialog (read whole,
// detect, convert, split, sort, check), beside what a user would do instead
// in the same run:
//
//   iconv -f <the file's code> -t SHIFT_JIS FILE | LC_ALL=C sort > /dev/null
//
// Prints the median of several runs of both, their ratio (the aim: ours at
// most a third of the peer's time), the bytes the loaded list holds beside the
// file's size (the aim: at most 2.5 times), and the time of ShowPage on a page
// of 100 rows (the aim: under a millisecond). Needs iconv and sort on the PATH.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dict_generator.h"
#include "dictionary/load_dictionary.h"
#include "jconvert/jconvert.h"
#include "platform/file_io.h"
#include "platform/qt/ui_services.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

namespace dict = yomiku::dictionary;
namespace jc = yomiku::jconvert;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 11;

template <typename F>
double MedianMs(F&& run, int runs = kRuns) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The forms need services; nothing here asks for a dialog.
class SilentServices : public yomiku::platform::UiServices {
 public:
  std::optional<std::filesystem::path> openDictionaryFile(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> saveDictionaryFile(QWidget*,
                                                          const std::filesystem::path&) override {
    return {};
  }
  bool confirm(QWidget*, const QString&) override { return false; }
  void information(QWidget*, const QString&) override {}
  void error(QWidget*, const QString&) override {}
  std::optional<std::uint32_t> pickColor(QWidget*, std::uint32_t) override { return {}; }
  void beepQuestion() override {}
  void beep() override {}
  void setBusyCursor() override {}
  void restoreCursor() override {}
};

dict::LoadedDictionary Load(const std::filesystem::path& path) {
  return dict::LoadDictionary(
      yomiku::platform::ReadWholeFile(path), [](std::string_view) {}, [] {});
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::string pattern =
      (std::filesystem::temp_directory_path() / "yomiku-load-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;

  struct Code {
    const char* name;
    const char* iconvName;
    bool halfWidthKana;  // ISO-2022-JP has none
    std::string (*fromSjis)(std::string_view);
  } codes[] = {{"Shift_JIS", "SHIFT_JIS", true, nullptr},
               {"EUC-JP", "EUC-JP", true, &jc::SjisToEuc},
               {"JIS", "ISO-2022-JP", false, &jc::SjisToJis}};
  struct Order {
    const char* name;
    yomiku::bench::EntryOrder order;
  } orders[] = {{"save", yomiku::bench::EntryOrder::Save},
                {"shuffled", yomiku::bench::EntryOrder::Shuffled}};

  std::printf("%-10s %-9s %6s %10s %10s %7s %10s %10s %6s\n", "code", "order", "MB", "yomiku ms",
              "peer ms", "ratio", "file B", "list B", "x");
  std::filesystem::path biggest;
  for (const Code& code : codes) {
    for (const Order& order : orders) {
      yomiku::bench::DictionaryOptions options;
      options.order = order.order;
      options.halfWidthKana = code.halfWidthKana;
      const std::string sjis = yomiku::bench::GenerateDictionary(options);
      const std::string bytes = code.fromSjis ? code.fromSjis(sjis) : sjis;
      const auto path = dir / (std::string(code.name) + "-" + order.name);
      std::ofstream(path, std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (biggest.empty()) biggest = path;

      std::size_t listBytes = 0;
      const double ours = MedianMs([&] { listBytes = Load(path).entries.memoryBytes(); });
      const std::string command = std::string("iconv -f ") + code.iconvName + " -t SHIFT_JIS '" +
                                  path.string() + "' | LC_ALL=C sort > /dev/null";
      int status = 0;
      const double peer = MedianMs([&] { status |= std::system(command.c_str()); });
      if (status != 0) std::fprintf(stderr, "the peer failed (%d)\n", status);

      std::printf("%-10s %-9s %6.2f %10.1f %10.1f %6.1fx %10zu %10zu %6.2f\n", code.name,
                  order.name, static_cast<double>(bytes.size()) / 1e6, ours, peer, peer / ours,
                  bytes.size(), listBytes, static_cast<double>(listBytes) / bytes.size());
    }
  }

  // ShowPage of a page of 100 rows, on the loaded list, at pages all over it.
  SilentServices services;
  mainForm = new TmainForm(services, dir / "yomiku.ini");
  mainForm->FormCreate();
  configForm = new TconfigForm(services, mainForm);
  configForm->FormCreate();
  *mainForm->dictList = std::move(Load(biggest).entries);
  mainForm->countPerPage = 100;
  const std::int32_t n = mainForm->dictList->count();
  std::int32_t page = 0;
  const double showPage = MedianMs(
      [&] {
        mainForm->topIndex = static_cast<std::int32_t>((std::int64_t{page++} * 7919 * 100) % n);
        mainForm->ShowPage();
      },
      201);
  mainForm->show();
  const double showAndPaint = MedianMs(
      [&] {
        mainForm->topIndex = static_cast<std::int32_t>((std::int64_t{page++} * 7919 * 100) % n);
        mainForm->ShowPage();
        mainForm->wordsYomiListView->viewport()->repaint();
      },
      51);
  std::printf("\nShowPage, 100 rows: %.3f ms (with the repaint that follows: %.3f ms)\n", showPage,
              showAndPaint);

  delete configForm;
  delete mainForm;
  std::filesystem::remove_all(dir);
  return 0;
}
