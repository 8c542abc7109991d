#include "dictionary/add_reading.h"

#include <string>

#include "dictionary/reading_order.h"

namespace yomiku::dictionary {

EditStep AddingReading(const EntryList& list, std::string_view reading) {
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
  return EditStep::Inserting(at, line);
}

std::int32_t AddReading(EntryList& list, std::string_view reading) {
  const EditStep step = AddingReading(list, reading);
  step.apply(list);
  return step.change(0).index;
}

}  // namespace yomiku::dictionary
