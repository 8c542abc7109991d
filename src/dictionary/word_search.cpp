#include "dictionary/word_search.h"

#include <algorithm>
#include <cstring>

namespace yomiku::dictionary {

// glibc's memmem finds a text in a line far faster than a loop of
// comparisons; a text holds no TAB (it is typed, and a typed TAB is refused),
// so a match never spans two words.
std::optional<WordHit> FindWordContaining(const EntryList& list, std::int32_t start,
                                          std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::int32_t n = list.count();
  for (std::int32_t i = std::max(start, 0); i < n; ++i) {
    if (i + 16 < n) __builtin_prefetch(list.line(i + 16).data());
    const std::string_view line = list.line(i);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const char* words = line.data() + tab + 1;
    const std::size_t size = line.size() - tab - 1;
    const void* hit = ::memmem(words, size, text.data(), text.size());
    if (hit == nullptr) continue;
    const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - words);
    const auto word = static_cast<std::int32_t>(std::count(words, words + offset, '\t'));
    return WordHit{i, word};
  }
  return std::nullopt;
}

}  // namespace yomiku::dictionary
