// The check pass of a load: blank lines go, and neighbouring lines of one
// reading become a single entry line.
#pragma once

#include <functional>

#include "dictionary/entry_list.h"
#include "dictionary/reading_order.h"

namespace yomiku::dictionary {

// Walks the list once, each line against the next (once more, sorted
// again, where a join would leave it out of order). A blank line is dropped
// with a beep and "空行読み飛ばし"; a line whose reading equals that of the
// line before it has its words (what follows its first TAB) appended to that
// line after a TAB, with "行の結合[reading]". The last line is never dropped,
// so a list of blank lines keeps one. On a sorted list every reading ends up
// with one entry line and the list stays sorted, also where a line whose
// reading goes on with a byte below TAB (a backspace, or a control byte of
// JIS text) parts a line of the reading alone from the rest of its reading.
void CheckEntries(EntryList& list, const Logger& log, const std::function<void()>& beepQuestion);
// The same on a list whose first line that meets the one before it
// (LinesMeet) is known: firstMeet, or count() when none does, as
// EntryList::sort tells it. The pass then starts there without a walk of
// its own over the lines.
void CheckEntries(EntryList& list, std::size_t firstMeet, const Logger& log,
                  const std::function<void()>& beepQuestion);

}  // namespace yomiku::dictionary
