#include "dictionary/anomaly_scan.h"

#include <stdexcept>

#include "dictionary/blank_edge.h"

namespace yomiku::dictionary {

bool IsAnomaly(std::string_view line) {
  // The fields are views into the line: no copy per entry on a scan of the
  // whole list.
  while (true) {
    const std::size_t tab = line.find('\t');
    if (IsBlankEdged(line.substr(0, tab))) return true;
    if (tab == std::string_view::npos) return false;
    line.remove_prefix(tab + 1);
  }
}

std::int32_t FindNextAnomaly(const EntryList& list, std::int32_t start) {
  if (start < 0) throw std::out_of_range("FindNextAnomaly");
  for (std::int32_t i = start; i < list.count(); ++i) {
    if (IsAnomaly(list.line(i))) return i;
  }
  return -1;
}

}  // namespace yomiku::dictionary
