// Blanks in readings and words: the half-width space (0x20) and the
// full-width space (the Shift_JIS bytes 0x81 0x40). Adding a reading refuses
// any blank, adding a word refuses a blank at either end, and the search for
// suspicious entries and the row colouring look for blanks at either end.
#pragma once

#include <string_view>

namespace yomiku::dictionary {

// True when a character of text is a blank. Text is read as Shift_JIS from its
// start, so the 0x81 0x40 in the middle of "0x83 0x81 0x40" (a katakana whose
// second byte is 0x81, then "@") is no blank.
bool ContainsBlank(std::string_view text);

// True when the first or the last character of text is a blank; an empty text
// is not blank-edged. A final 0x81 0x40 counts only when its 0x81 begins a
// character, which only a walk from the start can tell.
bool IsBlankEdged(std::string_view text);

}  // namespace yomiku::dictionary
