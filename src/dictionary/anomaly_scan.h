// The search for suspicious entries: an entry whose reading or one of whose
// words begins or ends with a blank (see IsBlankEdged).
#pragma once

#include <cstdint>
#include <string_view>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

// True when a field of line (the reading, or a word) is blank-edged. Empty
// fields never are, so a final TAB or an empty line is no anomaly.
bool IsAnomaly(std::string_view line);

// The first index from start on whose line is an anomaly; -1 when there is
// none, also when start is at or past the end. start must not be negative.
std::int32_t FindNextAnomaly(const EntryList& list, std::int32_t start);

}  // namespace yomiku::dictionary
