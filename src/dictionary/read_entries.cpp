#include "dictionary/read_entries.h"

#include <utility>

#include "dictionary/load_dictionary.h"
#include "dictionary/merge_entries.h"
#include "dictionary/skk_import.h"
#include "jconvert/jconvert.h"

namespace yomiku::dictionary {

EntryList EntriesOfSkk(std::string_view sjisText) {
  const EntryList lines = SkkTextToEntries(sjisText);
  MergeResult merged = MergeEntries(EntryList{}, {&lines});
  return std::move(merged.entries);
}

ReadEntries ReadEntriesOf(std::string bytes) {
  ReadEntries read;
  read.charCode = jconvert::DetectCharCode(bytes);
  read.returnCode = jconvert::DetectReturnCode(bytes);
  // SKK's marks are ASCII, which every code keeps as it is.
  if (LooksLikeSkk(bytes)) {
    read.fromSkk = true;
    read.entries = EntriesOfSkk(jconvert::ConvertCharCodeOwned(std::move(bytes), jconvert::ccSjis));
    return read;
  }
  LoadedDictionary loaded = LoadDictionary(std::move(bytes), nullptr, nullptr);
  read.entries = std::move(loaded.entries);
  return read;
}

std::int32_t CodeForSave(std::int32_t code) {
  return code == jconvert::ccJisOld ? jconvert::ccJis : code;
}

}  // namespace yomiku::dictionary
