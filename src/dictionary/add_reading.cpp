#include "dictionary/add_reading.h"

#include <string>

#include "dictionary/reading_order.h"

namespace yomiku::dictionary {

std::int32_t AddReading(EntryList& list, std::string_view reading) {
  std::string line(reading);
  line += '\t';
  // FindYomiIndex gives the last index, not the end, when every line sorts
  // before the new one.
  std::int32_t at = FindYomiIndex(list, line, nullptr);
  if (at < 0) {
    at = 0;
  } else if (CompareLines(list.line(at), line) < 0) {
    ++at;
  }
  list.insert(at, line);
  return at;
}

}  // namespace yomiku::dictionary
