/*
 * Builds a synthetic Shift_JIS dictionary text from random draws. It first collects unique
 * readings, then sorts or shuffles them, and last writes each as a line with freshly drawn words.
 * Every draw comes from one seeded engine inside Generator, so the order of calls is part of the
 * result: one more draw changes what follows it.
 */
#include "dict_generator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace yomiku::bench {
namespace {

// Shift_JIS bytes of a JIS X 0208 row and cell (both 0x21-0x7E).
void PutJis(std::string& out, int j1, int j2) {
  // Two rows share one lead byte. Rows from 0x5F on jump over 0xA0-0xDF, which hold the half-width
  // katakana: row 0x5E gives lead 0x9F, row 0x5F gives 0xE0.
  const int s1 = ((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0);
  // An odd row takes the lower trail bytes, skipping 0x7F, and an even row those from 0x9F: 0x2521
  // becomes 83 40 and 0x2421 becomes 82 9F.
  const int s2 = (j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
  out.push_back(static_cast<char>(s1));
  out.push_back(static_cast<char>(s2));
}

// A kanji of rows 16 to 83 (levels 1 and 2); the cells of row 47 beyond the
// last kanji of level 1 are folded back into the row.
void PutKanji(std::string& out, int j1, int j2) {
  // Cells 0x54 to 0x7E land on 0x21 to 0x4B, which therefore come up twice as often in this row.
  if (j1 == 0x4F && j2 > 0x53) j2 -= 0x33;
  PutJis(out, j1, j2);
}

// Symbols of rows 1 and 2 that every Japanese code in use holds alike.
constexpr std::uint16_t kSymbols[] = {
    0x2122, 0x2123, 0x2126, 0x2129, 0x212A, 0x2156, 0x2157, 0x215A, 0x215B, 0x215C,
    0x215D, 0x2161, 0x2166, 0x2167, 0x2170, 0x2173, 0x2174, 0x2175, 0x2176, 0x2177,
    0x2179, 0x217A, 0x217B, 0x217C, 0x217D, 0x217E, 0x2221, 0x2222, 0x2223, 0x2224,
    0x2225, 0x2226, 0x2227, 0x2228, 0x222A, 0x222B, 0x222C, 0x222D, 0x2141, 0x213C};

class Generator {
 public:
  Generator(const DictionaryOptions& options) : options_(options), rng_(options.seed) {}

  std::string Reading() {
    std::string out;
    if (Chance(10)) {  // ASCII readings: romaji, abbreviations
      for (int k = Between(2, 10); k > 0; --k) out.push_back(static_cast<char>(Between('a', 'z')));
      return out;
    }
    for (int k = Between(1, 8); k > 0; --k) PutJis(out, 0x24, Between(0x21, 0x73));  // ぁ-ん
    return out;
  }

  std::string Word() {
    std::string out;
    const int kind = Between(0, 99);
    if (kind < 45) {  // kanji, level 1 and 2
      for (int k = Between(1, 4); k > 0; --k) {
        PutKanji(out, Between(0x30, 0x73), Between(0x21, 0x7E));
      }
    } else if (kind < 65) {  // kanji with hiragana endings
      for (int k = Between(1, 2); k > 0; --k) {
        PutKanji(out, Between(0x30, 0x4F), Between(0x21, 0x7E));
      }
      for (int k = Between(1, 3); k > 0; --k) PutJis(out, 0x24, Between(0x21, 0x73));
    } else if (kind < 85) {  // katakana
      for (int k = Between(2, 7); k > 0; --k) PutJis(out, 0x25, Between(0x21, 0x76));
    } else if (kind < 92 && options_.halfWidthKana) {  // half-width katakana, some voiced
      for (int k = Between(2, 7); k > 0; --k) {
        out.push_back(static_cast<char>(Between(0xA6, 0xDD)));
        if (Chance(20)) out.push_back(static_cast<char>(0xDE));
      }
    } else if (kind < 96) {  // symbols
      for (int k = Between(1, 2); k > 0; --k) {
        const std::uint16_t s = kSymbols[Between(0, std::size(kSymbols) - 1)];
        PutJis(out, s >> 8, s & 0xFF);
      }
    } else {  // ASCII words
      for (int k = Between(2, 10); k > 0; --k) {
        const int letter = Between(0, 51);
        out.push_back(static_cast<char>(letter < 26 ? 'A' + letter : 'a' + letter - 26));
      }
    }
    return out;
  }

  int Words() { return Chance(60) ? 1 : Between(2, 6); }

  template <typename It>
  void Shuffle(It first, It last) {
    std::shuffle(first, last, rng_);
  }

 private:
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Between(0, 99) < percent; }

  // Held by reference, so the options must outlive the generator.
  const DictionaryOptions& options_;
  std::mt19937 rng_;
};

}  // namespace

std::string GenerateDictionary(const DictionaryOptions& options) {
  Generator gen(options);
  std::vector<std::string> readings;
  readings.reserve(options.entries);
  std::unordered_set<std::string> seen;
  seen.reserve(options.entries * 2);
  // A repeated reading is dropped and drawn again; short ones repeat often, as a single kana has
  // only 83 values.
  while (readings.size() < options.entries) {
    std::string reading = gen.Reading();
    if (seen.insert(reading).second) readings.push_back(std::move(reading));
  }
  if (options.order == EntryOrder::Save) {
    std::sort(readings.begin(), readings.end(), [](const std::string& a, const std::string& b) {
      // Unique readings leave no ties here, so the order is fully determined.
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
  } else {
    // The shuffle draws from the same engine, so the words that follow differ from those of a
    // sorted run with the same seed.
    gen.Shuffle(readings.begin(), readings.end());
  }

  std::string text;
  text.reserve(options.entries * 40);
  for (const std::string& reading : readings) {
    text += reading;
    for (int k = gen.Words(); k > 0; --k) {
      text.push_back('\t');
      text += gen.Word();
    }
    text += options.lineBreak;
  }
  return text;
}

}  // namespace yomiku::bench
