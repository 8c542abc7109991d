// The Shift_JIS and Unicode tables, built at compile time from the generated
// lists, and UTF-8 detection.
#include "jconvert/unicode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "jconvert/utf8_validation.h"

namespace yomiku::jconvert {
namespace {

#include "jconvert/unicode_tables.inc"

// Expands the generated lists at compile time into arrays indexed by code or character, so the
// common conversions are a bounds check and one read. The rarer mappings, Shift_JIS-2004 and the
// way back to EUC plane 2, search their lists instead. A result of 0, or an empty view, means that
// there is no mapping. File detection tries UTF-8 first and falls back on DetectCharCode.
struct Sjis2004Character {
  std::uint16_t code;
  // The second is 0 when the code stands for a single character; Sjis2004Characters takes its
  // length from that.
  char32_t characters[2];
};

#include "jconvert/sjis2004_table.inc"

constexpr std::size_t kLeads = 60;    // 0x81-0x9F, 0xE0-0xFC
// Reaches 0xFF, past the last real trail byte, so a lookup needs only the lower bound checked.
constexpr std::size_t kTrails = 192;  // 0x40-0xFF

using detail::SjisLeadIndex;

constexpr auto kDecode = [] {
  std::array<char32_t, kLeads * kTrails> t{};
  for (const auto& [code, c] : kSjisDecodePairs) {
    // 88 9F has lead index 7 and lands at 7 * 192 + 0x9F - 0x40 = 1439. A listed lead outside the
    // two ranges would index out of bounds and stop the build.
    t[static_cast<std::size_t>(SjisLeadIndex(static_cast<std::uint8_t>(code >> 8))) * kTrails +
      (code & 0xFF) - 0x40] = c;
  }
  return t;
}();

constexpr auto kEncodeTable = [] {
  std::array<std::uint16_t, 0x10000> t{};
  for (char32_t c = 0; c < 0x80; ++c) t[c] = static_cast<std::uint16_t>(c);
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) t[c] = static_cast<std::uint16_t>(c - 0xFF61 + 0xA1);
  // Written last, so a listed pair overrides the ASCII and katakana entries set above.
  for (const auto& [c, code] : kSjisEncodePairs) t[c] = code;
  return t;
}();

// Byte count on top, first UTF-8 byte lowest: U+3042 (E3 81 82) packs to 0x038281E3. There is room
// for three bytes only, so c must be below 0x10000.
constexpr std::uint32_t PackUtf8(char32_t c) {
  if (c == 0) return 0;
  if (c < 0x80) return 1u << 24 | c;
  if (c < 0x800) return 2u << 24 | (0x80 | (c & 0x3F)) << 8 | (0xC0 | (c >> 6));
  return 3u << 24 | (0x80 | (c & 0x3F)) << 16 | (0x80 | ((c >> 6) & 0x3F)) << 8 |
         (0xE0 | (c >> 12));
}

constexpr auto kPlane2 = [] {
  std::array<char32_t, 94 * 94> t{};
  for (const auto& [index, c] : kEucPlane2Pairs) t[index] = c;
  return t;
}();

constexpr std::pair<std::uint16_t, char32_t> kWindowsForms[] = {
    {0x815C, 0x2015}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D},
    {0x8191, 0xFFE0}, {0x8192, 0xFFE1}, {0x81CA, 0xFFE2},
};

}  // namespace

namespace detail {

constexpr std::array<std::uint16_t, 0x10000> kUnicodeToSjis = kEncodeTable;
constexpr std::array<std::uint32_t, 60 * 192> kSjisToUtf8 = [] {
  std::array<std::uint32_t, 60 * 192> t{};
  // Keeps kDecode's index order, which the converters rely on when they compute the same index.
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = PackUtf8(kDecode[k]);
  return t;
}();

}  // namespace detail

char32_t SjisCodeToUnicode(std::uint16_t code) {
  const int lead = SjisLeadIndex(static_cast<std::uint8_t>(code >> 8));
  const unsigned trail = code & 0xFF;
  // The trail test also keeps the subtraction below from reaching into the previous lead's row or
  // under the table.
  if (lead < 0 || trail < 0x40) return 0;
  return kDecode[static_cast<std::size_t>(lead) * kTrails + trail - 0x40];
}

std::uint16_t UnicodeToSjisCode(char32_t c) {
  return c < 0x10000 ? kEncodeTable[c] : 0;
}

char32_t SjisCodeWindowsForm(std::uint16_t code) {
  for (const auto& [k, c] : kWindowsForms) {
    if (k == code) return c;
  }
  return 0;
}

std::u32string_view Sjis2004Characters(std::uint16_t code) {
  const auto* const end = std::end(kSjis2004Characters);
  // The binary search needs the generated table sorted by code.
  const auto* const found =
      std::lower_bound(std::begin(kSjis2004Characters), end, code,
                       [](const Sjis2004Character& c, std::uint16_t key) { return c.code < key; });
  if (found == end || found->code != code) return {};
  // The view points into the static table, so it stays valid after the return.
  return {found->characters, found->characters[1] != 0 ? 2u : 1u};
}

std::uint16_t Sjis2004Code(char32_t c) {
  // The table is ordered by code, not by character, hence the linear search. Entries with a
  // combining mark are skipped, as c alone does not stand for them.
  for (const Sjis2004Character& entry : kSjis2004Characters) {
    if (entry.characters[0] == c && entry.characters[1] == 0) return entry.code;
  }
  return 0;
}

char32_t EucPlane2ToUnicode(std::uint8_t b2, std::uint8_t b3) {
  if (b2 < 0xA1 || b2 > 0xFE || b3 < 0xA1 || b3 > 0xFE) return 0;
  return kPlane2[static_cast<std::size_t>(b2 - 0xA1) * 94 + (b3 - 0xA1)];
}

std::uint16_t UnicodeToEucPlane2(char32_t c) {
  // Built and sorted once, on the first call; later calls only search it.
  static const std::vector<std::pair<char32_t, std::uint16_t>> byCharacter = [] {
    std::vector<std::pair<char32_t, std::uint16_t>> v;
    for (const auto& [index, cp] : kEucPlane2Pairs) {
      // Undoes the row * 94 + cell index: 95 gives A2 A2.
      v.emplace_back(cp,
                     static_cast<std::uint16_t>((0xA1 + index / 94) << 8 | (0xA1 + index % 94)));
    }
    // The first of two codes for one character wins.
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return v;
  }();
  const auto found = std::lower_bound(byCharacter.begin(), byCharacter.end(), c,
                                      [](const auto& e, char32_t k) { return e.first < k; });
  return found != byCharacter.end() && found->first == c ? found->second : 0;
}

// out needs room for the whole sequence, up to four bytes; no terminating zero is written.
std::size_t PutUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

namespace {

bool LooksBinary(std::string_view text) {
  const std::size_t prefix = std::min(text.size(), BinaryScanLength);
  for (std::size_t k = 0; k < prefix; ++k) {
    if (static_cast<std::uint8_t>(text[k]) < 0x08) return true;
  }
  return false;
}

}  // namespace

bool IsUtf8Text(std::string_view text) {
  // Looks at a short prefix at most, so binary files are turned away before the full scan.
  if (LooksBinary(text)) return false;
  const Utf8Scan scan = ScanUtf8(text);
  // Plain ASCII without a mark is not claimed here and goes on to DetectCharCode.
  return scan.valid && (scan.multiByte || HasUtf8Bom(text));
}

// scan must describe the whole of text, because only the binary test and the mark are read from
// the bytes here.
bool IsUtf8Text(std::string_view text, const Utf8Scan& scan) {
  return !LooksBinary(text) && scan.valid && (scan.multiByte || HasUtf8Bom(text));
}

std::int32_t DetectFileCharCode(std::string_view text) {
  return IsUtf8Text(text) ? ccUtf8 : DetectCharCode(text);
}

}  // namespace yomiku::jconvert
