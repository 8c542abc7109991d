// Finding a word whose reading one does not know: the entries whose words
// hold a text, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

struct WordHit {
  std::int32_t index;  // of the entry
  std::int32_t word;   // of the word among the line's fields after the reading, from 0
};

// The first entry from start on (start >= 0) one of whose words holds text
// (not empty), and the first such word; nothing when none does. The bytes are
// compared as they are, so a text may match inside a character; the reading is
// not searched.
std::optional<WordHit> FindWordContaining(const EntryList& list, std::int32_t start,
                                          std::string_view text);

}  // namespace yomiku::dictionary
