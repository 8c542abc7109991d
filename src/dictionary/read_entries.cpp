/*
 * Turns a file's bytes into entries or save lines: SKK text is decoded, converted to lines and
 * joined by reading, and anything else goes through the ordinary dictionary load.
 */
#include "dictionary/read_entries.h"

#include <utility>

#include "dictionary/load_dictionary.h"
#include "dictionary/merge_entries.h"
#include "dictionary/skk_import.h"

namespace yomiku::dictionary {

EntryList EntriesOfSkk(std::string_view sjisText) {
  return JoinLines(SkkTextToEntryText(sjisText));
}

ReadEntries ReadSkkEntries(platform::TextBuffer bytes) {
  ReadEntries read;
  read.fromSkk = true;
  std::vector<TextLines> lines;
  {
    // The file's text goes before the lines are joined.
    const platform::TextBuffer text = DecodeFileText(std::move(bytes), read.format, read.table);
    // TextLines holds its own string and finds lines by offset, so they outlive the decoded
    // buffer.
    lines = SkkTextToEntryText(text);
  }
  read.entries = JoinLines(lines);
  return read;
}

ReadSkkLines ReadSkkSaveLines(platform::TextBuffer bytes) {
  ReadSkkLines read;
  read.lines =
      SkkTextToSaveLines(DecodeFileText(std::move(bytes), read.format, read.table).takeString());
  return read;
}

ReadEntries ReadEntriesOf(platform::TextBuffer bytes) {
  // SKK's marks are ASCII, which every code keeps as it is.
  if (LooksLikeSkk(bytes)) return ReadSkkEntries(std::move(bytes));
  LoadedDictionary loaded = LoadDictionary(std::move(bytes), nullptr, nullptr);
  // fromSkk keeps its default of false here, and lost is filled on this path alone; ReadSkkEntries
  // leaves it empty.
  ReadEntries read;
  read.entries = std::move(loaded.entries);
  read.format = loaded.format;
  read.table = std::move(loaded.table);
  read.lost = std::move(loaded.lost);
  return read;
}

}  // namespace yomiku::dictionary
