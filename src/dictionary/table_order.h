// The codes a load gives the characters beyond Shift_JIS, made independent of
// where in the file each character first stands. A save writes the lines in
// another order than the file had; had the next load given the characters
// other codes, the lines holding them would sort, and so be saved, in another
// order again.
#pragma once

#include <cstddef>
#include <string>

#include "dictionary/char_table.h"
#include "platform/text_buffer.h"

namespace yomiku::dictionary {

// Rewrites the codes that table gave out in sjis so that the characters take
// them in the order of their values, the lowest character the lowest code;
// where a file holds both forms of a doubly mapped code, the code stands for
// the form SjisCodeToUnicode gives it (nkf's) and the other form has the
// code given out. The set of codes given out stays the same. sjis is the
// whole text the table was filled from.
void GiveCodesInCharacterOrder(char* sjis, std::size_t size, CharTable& table);
inline void GiveCodesInCharacterOrder(std::string& sjis, CharTable& table) {
  GiveCodesInCharacterOrder(sjis.data(), sjis.size(), table);
}
inline void GiveCodesInCharacterOrder(platform::TextBuffer& sjis, CharTable& table) {
  GiveCodesInCharacterOrder(sjis.data(), sjis.size(), table);
}

}  // namespace yomiku::dictionary
