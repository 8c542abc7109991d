// SKK import on the fuzzer's bytes as Shift_JIS: nothing may crash, and
// every entry must have a reading, its words, none of them empty, and no
// capital A-Z in the reading. The lines made straight in the save's order,
// on one thread or several, must be those a save of the entries writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/read_entries.h"
#include "dictionary/reading_order.h"
#include "dictionary/save_order.h"
#include "dictionary/skk_import.h"
#include "dictionary/skk_save_lines.h"
#include "fuzz_check.h"

namespace dict = yomiku::dictionary;

using yomiku::fuzz::Check;

namespace {

bool HasCapital(std::string_view reading) {
  for (std::size_t i = 0; i < reading.size(); ++i) {
    const auto b = static_cast<unsigned char>(reading[i]);
    if (b >= 'A' && b <= 'Z') return true;
    if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < reading.size()) ++i;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = yomiku::fuzz::AsText(data, size);
  (void)dict::LooksLikeSkk(text);
  dict::EntryList entries = dict::EntriesOfSkk(text);
  for (std::int32_t i = 0; i < entries.count(); ++i) {
    const std::string_view line = entries.line(i);
    const std::string_view reading = dict::ReadingOf(line);
    Check(!reading.empty() && reading.size() < line.size());
    Check(!HasCapital(reading));
    Check(line.find("\t\t") == std::string_view::npos && line.back() != '\t');
    if (i > 0) Check(dict::CompareLines(entries.line(i - 1), line) < 0);
  }
  const dict::TStringListLB saved = dict::BuildSaveList(entries, [](std::string_view) {});
  const dict::SkkSaveLines parts =
      dict::SkkTextToSaveLines(std::string(text), 1 + static_cast<unsigned>(size % 4));
  const std::vector<std::string_view> made = parts.lines();
  Check(made.size() == static_cast<std::size_t>(saved.count()));
  for (std::int32_t i = 0; i < saved.count() && i < static_cast<std::int32_t>(made.size()); ++i) {
    Check(made[static_cast<std::size_t>(i)] == saved.line(i));
  }
  return 0;
}
