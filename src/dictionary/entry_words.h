// Changing one word of an entry line in place. The word is looked for among
// the line's word fields, the fields after the reading, a TAB before each; the
// field after a final TAB counts as an empty word. Only that field changes;
// every other byte of the line stays as it was.
//
// The word list on screen and the entry line can differ (adding a word stores
// the line through JoinWords, which drops blanks at its ends), so a word may
// not be there at all; then the line must not change.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yomiku::dictionary {

// True when text holds a TAB, a CR or an LF, which end a field or a line of
// an entry, or a NUL, which ends the text of a file when it is loaded: stored
// in a reading or a word, it would split the entry on the next save and load.
// No Shift_JIS character has one of these bytes in it.
bool HoldsFieldBreak(std::string_view text);

// The line with its first word field equal to oldWord replaced by newWord;
// nothing when no word field equals oldWord.
std::optional<std::string> ReplaceWord(std::string_view line, std::string_view oldWord,
                                       std::string_view newWord);

// The line without its first word field equal to word and one TAB beside it
// (the one after it, or the one before it when it is the last field); nothing
// when no word field equals word. Deleting the only word of "r TAB w" leaves
// "r".
std::optional<std::string> DeleteWord(std::string_view line, std::string_view word);

}  // namespace yomiku::dictionary
