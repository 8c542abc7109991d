// Entries of one dictionary brought into another's character table. Each
// loaded dictionary gives the characters Shift_JIS lacks codes of its own
// (see CharTable), so the same two bytes may stand for an emoji in one file
// and for another character, or for none, in the next; before their lines
// are merged or compared, one list's codes must mean in the other's table
// what they meant in their own.
#pragma once

#include "dictionary/char_table.h"
#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

// Rewrites the lines of list, read under from, so that they mean the same
// under into: a code whose character into gives to another code (or to no
// code) becomes that code, or a new one of into's. Lines that need nothing
// stay as they are; a list whose tables are both empty is not walked at all.
// Throws CharTableFull when into runs out of codes, and platform::EConvertError
// for a code that has no character and that into uses for one of its own.
void MoveIntoTable(EntryList& list, const CharTable& from, CharTable& into);

}  // namespace yomiku::dictionary
