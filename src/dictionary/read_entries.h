// A file to merge, whichever kind it is: a migemo-dict in any code, loaded as
// the editor loads one, or an SKK dictionary, made into entries by the rules
// of SkkLineToEntry.
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

struct ReadEntries {
  EntryList entries;  // in reading order, one line per reading
  std::int32_t charCode = 0;
  std::int32_t returnCode = 0;
  bool fromSkk = false;
};

// The file's entries; SKK is recognised by LooksLikeSkk. Throws as
// LoadDictionary does.
ReadEntries ReadEntriesOf(std::string bytes);

// The entries of SKK dictionary text already in Shift_JIS, its readings
// joined in SKK's order of candidates.
EntryList EntriesOfSkk(std::string_view sjisText);

// The code a save writes for a file read in code: a file read with the old
// JIS escape ESC $ @ is written as JIS with ESC $ B, which the writer knows.
std::int32_t CodeForSave(std::int32_t code);

}  // namespace yomiku::dictionary
