// SKK dictionaries (SKK-JISYO.*) made into Migemo's entries, by the rules
// of the scripts Migemo's own dictionary is built with, so that a dictionary
// built here holds the words those would give. Text is Shift_JIS.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/entry_list.h"
#include "dictionary/merge_entries.h"

namespace yomiku::dictionary {

// The entry line of one SKK line ("key /cand/cand/"), or nothing when the
// line gives none: a comment (";" first), a line without "key SPACE", a key
// that begins or ends with "<", ">" or "?" (prefixes, suffixes and
// abbreviations) or holds a TAB, or no candidate left. The key loses its okurigana letter
// (a final a-z on a key that is not all ASCII) and its capitals A-Z; a
// candidate loses its annotation (from ";" on). A lisp candidate
// ("(" letter ... ")") goes, and so does a candidate holding "#" for a key
// holding "#" (number conversions, which make no sense as a word). Empty
// candidates go; the others keep their order, a candidate holding a TAB
// becoming the words between its TABs.
std::optional<std::string> SkkLineToEntry(std::string_view line);

// What WriteSkkEntry wrote: the entry line's bytes (0 when the line gives
// none) and its reading's, and whether its words were seen to be each once
// (false when a word comes twice, or the line has too many to tell cheaply).
struct SkkEntryShape {
  std::size_t size = 0;
  std::size_t readingSize = 0;
  bool wordsOnce = false;
};

// SkkLineToEntry(line) written at out, which may be line.data() or any place
// before it: the entry line is never longer than its SKK line and is written
// over it front to back, so that a text's entry lines can be made in the
// text's own bytes. The bytes from out to the line's end may change even when
// it gives none.
SkkEntryShape WriteSkkEntry(std::string_view line, char* out);

// The entry lines of a whole SKK text in its order, one per SKK line that
// gives one; MergeEntries then joins the lines of one reading.
EntryList SkkTextToEntries(std::string_view text);

// The same lines, made on as many threads as the text is worth, in shares
// of the text in its order, each line found by its place in its share: what
// JoinLines makes the joined list of without a list in between. Throws
// std::length_error for a text too large for an entry list.
std::vector<TextLines> SkkTextToEntryText(std::string_view text);

// True when text reads as an SKK dictionary rather than a migemo-dict: it has
// SKK's ";; okuri-ari entries." line, or its first line that is neither
// empty nor a comment is "key /.../" without a TAB.
bool LooksLikeSkk(std::string_view text);

}  // namespace yomiku::dictionary
