// A file to merge, whichever kind it is: a migemo-dict in any code, loaded as
// the editor loads one, or an SKK dictionary, made into entries by the rules
// of SkkLineToEntry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/entry_list.h"
#include "dictionary/file_format.h"
#include "dictionary/skk_save_lines.h"

namespace yomiku::dictionary {

struct ReadEntries {
  EntryList entries;  // in reading order, one line per reading
  FileFormat format;
  CharTable table;  // the characters beyond Shift_JIS of entries
  bool fromSkk = false;
  // Lines whose invalid bytes the load replaced (LoadDictionary's lost).
  std::vector<LoadedFileProblem> lost;
};

// The file's entries; SKK is recognised by LooksLikeSkk. Throws as
// LoadDictionary does.
ReadEntries ReadEntriesOf(platform::TextBuffer bytes);

// The SKK dictionary's entries, whatever it looks like.
ReadEntries ReadSkkEntries(platform::TextBuffer bytes);

// An SKK dictionary's lines in the order a save writes them, for a file
// made of it alone (see SkkTextToSaveLines).
struct ReadSkkLines {
  SkkSaveLines lines;
  FileFormat format;
  CharTable table;  // the characters beyond Shift_JIS of the lines
};
ReadSkkLines ReadSkkSaveLines(platform::TextBuffer bytes);

// The entries of SKK dictionary text already in Shift_JIS, its readings
// joined in SKK's order of candidates.
EntryList EntriesOfSkk(std::string_view sjisText);

}  // namespace yomiku::dictionary
