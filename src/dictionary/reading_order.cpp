/*
 * Orders entry lines by raw bytes, finds a place among them by binary search, and splits and
 * rejoins their fields. The search needs a list already sorted by CompareLines.
 */
#include "dictionary/reading_order.h"

#include <algorithm>
#include <cstring>

#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

int CompareLines(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not get even for zero bytes.
  if (n != 0) {
    // memcmp compares as unsigned char, which is the order we want.
    if (const int c = std::memcmp(a.data(), b.data(), n)) return c;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::int32_t CompareEntries(const EntryList& list, std::int32_t index1, std::int32_t index2) {
  return CompareLines(list.line(index1), list.line(index2));
}

std::int32_t FindYomiIndex(const EntryList& list, std::string_view s, const Logger& log) {
  if (list.empty()) {
    if (log) log(u8"何も登録されてないですよ"_sjis);
    return -1;
  }
  std::int32_t lo = 0;
  // hi starts at a real index, so the result is one even without a match: in a, c, e both d and z
  // give 2.
  std::int32_t hi = list.count() - 1;
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (CompareLines(list.line(mid), s) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

std::string_view ReadingOf(std::string_view line) {
  return line.substr(0, line.find('\t'));
}

void SplitEntry(std::vector<std::string>& target, std::string_view line) {
  std::size_t tab;
  // Empty inner fields are kept as empty strings.
  while ((tab = line.find('\t')) != std::string_view::npos) {
    target.emplace_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  if (!line.empty()) target.emplace_back(line);
}

std::string JoinWords(const std::vector<std::string>& words) {
  std::size_t total = 0;
  for (const std::string& w : words) total += w.size() + 1;
  std::string joined;
  joined.reserve(total);
  for (const std::string& w : words) {
    joined += w;
    joined += '\t';
  }
  // Without the cast, Shift_JIS lead bytes would be negative where char is signed, and trimmed.
  const auto isControlOrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  const auto first = std::find_if_not(joined.begin(), joined.end(), isControlOrSpace);
  const auto last = std::find_if_not(joined.rbegin(), joined.rend(), isControlOrSpace).base();
  // If a non-empty text is trimmed whole, first lies past last, a range no string can be built
  // from.
  if (first >= last) return {};
  return std::string(first, last);
}

}  // namespace yomiku::dictionary
