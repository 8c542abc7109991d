#include "dictionary/word_search.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace yomiku::dictionary {

namespace {

// Beyond this many places in the text the search goes line by line: so many
// hits mean an early line most likely holds one.
constexpr std::size_t kMostHits = 256;

std::optional<WordHit> HitInLine(std::string_view line, std::string_view text,
                                 const char* from = nullptr) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const char* words = line.data() + tab + 1;
  const char* const end = line.data() + line.size();
  const char* at = from == nullptr ? words : std::max(from, words);
  if (at >= end) return std::nullopt;
  const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), text.data(), text.size());
  if (hit == nullptr) return std::nullopt;
  const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - words);
  return WordHit{-1, static_cast<std::int32_t>(std::count(words, words + offset, '\t'))};
}

}  // namespace

// glibc's memmem finds a text far faster than a loop of comparisons, but a
// call per line costs more than the search itself. So the bytes the lines lie
// in are searched at once and each line only asks whether a place found lies
// in it; a text no word holds (the usual case for all but the first hits) then
// costs one pass over memory. A text holds no TAB (it is typed, and a typed TAB
// is refused), so a match never spans two words; one that spans two lines of
// the arena lies in neither, and memmem is restarted one byte on so that no
// place is hidden by an earlier one.
std::optional<WordHit> FindWordContaining(const EntryList& list, std::int32_t start,
                                          std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::int32_t n = list.count();
  start = std::max(start, 0);
  if (start >= n) return std::nullopt;

  // The lines lie in one arena: its span is found from the lines themselves.
  const char* low = nullptr;
  const char* high = nullptr;
  for (std::int32_t i = start; i < n; ++i) {
    const std::string_view line = list.line(i);
    if (line.size() < text.size() + 1) continue;
    const char* const end = line.data() + line.size();
    if (low == nullptr || std::less<>()(line.data(), low)) low = line.data();
    if (high == nullptr || std::less<>()(high, end)) high = end;
  }
  if (low == nullptr) return std::nullopt;

  std::vector<const char*> hits;
  for (const char* at = low; at < high && hits.size() <= kMostHits;) {
    const void* hit = ::memmem(at, static_cast<std::size_t>(high - at), text.data(), text.size());
    if (hit == nullptr) break;
    hits.push_back(static_cast<const char*>(hit));
    at = static_cast<const char*>(hit) + 1;
  }
  if (hits.empty()) return std::nullopt;

  const bool few = hits.size() <= kMostHits;
  for (std::int32_t i = start; i < n; ++i) {
    const std::string_view line = list.line(i);
    if (line.size() < text.size() + 1) continue;
    const char* from = nullptr;
    if (few) {
      // The first place at or after the line's start that the text fits in
      // before the line's end.
      const auto it = std::lower_bound(hits.begin(), hits.end(), line.data(), std::less<>());
      if (it == hits.end() || std::less<>()(line.data() + line.size() - text.size(), *it)) {
        continue;
      }
      from = *it;
    }
    if (std::optional<WordHit> hit = HitInLine(line, text, from)) {
      hit->index = i;
      return hit;
    }
  }
  return std::nullopt;
}

}  // namespace yomiku::dictionary
