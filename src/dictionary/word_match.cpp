/*
 * Cuts a line at its TABs and tests each field after the first, stepping by whole Shift_JIS
 * characters so that no match starts on a second byte.
 */
#include "dictionary/word_match.h"

#include "jconvert/jconvert.h"

namespace yomiku::dictionary {
namespace {

bool holdsAtCharacter(std::string_view word, std::string_view text) {
  // Keeps the unsigned subtraction below from wrapping; an empty field also ends here, since the
  // caller has refused an empty text.
  if (text.size() > word.size()) return false;
  const std::size_t last = word.size() - text.size();
  for (std::size_t i = 0; i <= last;) {
    if (word.compare(i, text.size(), text) == 0) return true;
    // A lead byte at the word's end stands alone.
    i += jconvert::IsSjisLeadByte(static_cast<unsigned char>(word[i])) && i + 1 < word.size() ? 2
                                                                                              : 1;
  }
  return false;
}

}  // namespace

std::int32_t WordHoldingText(std::string_view line, std::string_view text) {
  if (text.empty()) return -1;
  std::size_t tab = line.find('\t');
  std::int32_t index = 0;
  while (tab != std::string_view::npos) {
    const std::size_t begin = tab + 1;
    tab = line.find('\t', begin);
    // The last field has no TAB after it: it runs to the line's end, and npos then ends the loop.
    const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
    if (holdsAtCharacter(line.substr(begin, end - begin), text)) return index;
    ++index;
  }
  return -1;
}

}  // namespace yomiku::dictionary
