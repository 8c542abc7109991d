// Adding a reading without words at its place in the reading order.
#pragma once

#include <cstdint>
#include <string_view>

#include "dictionary/edit_step.h"
#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

// Inserts the line reading + TAB where sorting the list would put it, and
// gives its index. The list must be in reading order; it stays so. A binary
// search and one insertion instead of a sort of the whole list.
std::int32_t AddReading(EntryList& list, std::string_view reading);

// The same insertion as a step, not yet made: its one change is the insertion
// of reading + TAB at the index AddReading gives.
EditStep AddingReading(const EntryList& list, std::string_view reading);

}  // namespace yomiku::dictionary
