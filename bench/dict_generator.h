// Generated Migemo dictionaries of realistic shape for the benchmarks and for
// screenshots: hiragana readings with a share of ASCII ones; kanji, katakana,
// half-width katakana, mixed and symbol words. Standard library only; the same
// options always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yomiku::bench {

enum class EntryOrder {
  Save,      // longest reading in bytes first, as a save writes them
  Shuffled,  // no order at all, as a hand-edited file may be
};

struct DictionaryOptions {
  std::size_t entries = 200'000;
  std::string_view lineBreak = "\r\n";
  EntryOrder order = EntryOrder::Save;
  // Off for texts bound for ISO-2022-JP, which has no half-width katakana.
  bool halfWidthKana = true;
  std::uint32_t seed = 20240601;
};

// The dictionary as Shift_JIS text: one entry a line, the reading, then a TAB
// before each word; every line ends with options.lineBreak. Readings are unique.
std::string GenerateDictionary(const DictionaryOptions& options = {});

}  // namespace yomiku::bench
