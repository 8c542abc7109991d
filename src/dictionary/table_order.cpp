#include "dictionary/table_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jconvert/unicode.h"

namespace yomiku::dictionary {

void GiveCodesInCharacterOrder(char* sjis, std::size_t size, CharTable& table) {
  if (table.empty()) return;
  std::vector<std::pair<std::uint16_t, char32_t>> given;   // code, character
  std::vector<std::pair<std::uint16_t, char32_t>> second;  // doubly mapped code, its second form
  for (const auto& entry : table.entries()) {
    (CharTable::isFreeCode(entry.first) ? given : second).push_back(entry);
  }
  // First the swap of both forms: the code takes its usual form, the code
  // given out for that form the second one.
  std::unordered_map<std::uint16_t, std::uint16_t> swapped;
  std::vector<std::pair<std::uint16_t, char32_t>> entries;
  for (const auto& [code, form] : second) {
    const char32_t usual = jconvert::SjisCodeToUnicode(code);
    const auto other = std::find_if(given.begin(), given.end(),
                                    [&](const auto& entry) { return entry.second == usual; });
    if (other == given.end()) {
      entries.emplace_back(code, form);
      continue;
    }
    swapped[code] = other->first;
    swapped[other->first] = code;
    other->second = form;
  }
  // Then the same codes, handed out again by the characters' order.
  std::vector<std::uint16_t> codes;
  codes.reserve(given.size());
  for (const auto& entry : given) codes.push_back(entry.first);
  std::sort(codes.begin(), codes.end());
  std::sort(given.begin(), given.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  std::unordered_map<std::uint16_t, std::uint16_t> renumbered;
  for (std::size_t k = 0; k < given.size(); ++k) {
    entries.emplace_back(codes[k], given[k].second);
    renumbered[given[k].first] = codes[k];
  }
  // Where each code of the text goes.
  std::vector<std::uint16_t> moved(0x10000, 0);
  bool moves = false;
  const auto place = [&](std::uint16_t code) {
    std::uint16_t to = code;
    if (const auto found = swapped.find(to); found != swapped.end()) to = found->second;
    if (const auto found = renumbered.find(to); found != renumbered.end()) to = found->second;
    if (to != code) {
      moved[code] = to;
      moves = true;
    }
  };
  for (const std::uint16_t code : codes) place(code);
  for (const auto& [code, to] : swapped) place(code);
  if (!moves) return;
  table.replaceEntries(entries);

  // Every character of the text in turn, so that a second byte is never
  // taken for a first.
  auto* s = reinterpret_cast<std::uint8_t*>(sjis);
  const std::size_t n = size;
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t b = s[i];
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF) || i + 1 >= n) {
      ++i;
      continue;
    }
    const auto code = static_cast<std::uint16_t>(b << 8 | s[i + 1]);
    if (const std::uint16_t to = moved[code]) {
      s[i] = static_cast<std::uint8_t>(to >> 8);
      s[i + 1] = static_cast<std::uint8_t>(to);
    }
    i += 2;
  }
}

}  // namespace yomiku::dictionary
