// Whether a load and a save of a dictionary are a fixed point: a file whose
// bytes its code cannot read as characters may, once a save has put its
// lines in another order, read as another code or as other characters, so
// that every further load and save changes it again.
#pragma once

#include <string>

#include "dictionary/char_table.h"
#include "dictionary/entry_list.h"
#include "dictionary/file_format.h"

namespace yomiku::dictionary {

// Saves list in its file's format in memory, as a save would, loads that and
// saves it again: empty when the two saves give the same bytes, otherwise
// the message that refuses the file, naming the reading of the first line
// that does not come back or the code the saved file would be read as. A
// save that would itself refuse (a character the code cannot hold) passes:
// it says so when it is made.
std::string SaveDoesNotComeBack(const EntryList& list, const FileFormat& format,
                                const CharTable& table);

}  // namespace yomiku::dictionary
