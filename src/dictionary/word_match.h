// Whether a word holds a typed text as characters. FindWordContaining
// compares bytes and so finds "A" (41) in ア (83 41) and ヂ's 61 in a search
// for "a"; a search the user sees takes only a match that begins where a
// character of the word begins.
#pragma once

#include <cstdint>
#include <string_view>

namespace yomiku::dictionary {

// The first word of line (fields after the reading, from 0; an empty field
// counts) that holds text starting on a character of the word, read as
// Shift_JIS from the word's start; -1 for none, or for an empty text. Text is
// whole characters, so a match that begins on one ends on one.
std::int32_t WordHoldingText(std::string_view line, std::string_view text);

}  // namespace yomiku::dictionary
