// The reading order of entry lines, the lookup of a reading, and taking an
// entry line apart and putting its words back together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

using Logger = std::function<void(std::string_view)>;

// Byte order, bytes unsigned, a prefix before the longer line. Because the TAB
// that ends a reading is below every printable byte, the lines of one reading
// stand together and a reading comes before every longer reading that begins
// with it. Negative, 0 (identical) or positive.
int CompareLines(std::string_view a, std::string_view b);

// The comparison callback of a sort over list indices.
std::int32_t CompareEntries(const EntryList& list, std::int32_t index1, std::int32_t index2);

// The first index whose line does not sort before s, or the last index when
// every line does; -1, with a line through log, when the list is empty.
std::int32_t FindYomiIndex(const EntryList& list, std::string_view s, const Logger& log);

// The text before the first TAB, or the whole line when it has none.
std::string_view ReadingOf(std::string_view line);

// Appends the reading and the words of line to target (not cleared first). A
// trailing TAB gives no empty last word; an empty line gives nothing.
void SplitEntry(std::vector<std::string>& target, std::string_view line);

// The words joined by TABs, with every byte of 0x20 or below taken off both
// ends of the result.
std::string JoinWords(const std::vector<std::string>& words);

}  // namespace yomiku::dictionary
