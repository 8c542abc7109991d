// Inline kernels shared by the converters: the byte-pair arithmetic, the kana
// conversion and the reading of a text that ends in an implied 0 byte. The
// public functions of jconvert.h wrap these; the converters call them directly
// so that the compiler can keep them in registers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "jconvert/jconvert.h"

namespace yomiku::jconvert::detail {

constexpr std::uint8_t kEsc = 0x1B;

// The byte at position k, or the 0 that follows the text when k is its length or
// beyond. Never reads past the view.
inline std::uint8_t ByteAt(const std::uint8_t* s, std::size_t n, std::size_t k) {
  return k < n ? s[k] : 0;
}

inline const std::uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline void Store64(std::uint8_t* p, std::uint64_t w) {
  std::memcpy(p, &w, sizeof w);
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Nonzero when some byte of w is below `limit` (limit at most 0x80).
constexpr std::uint64_t HasByteBelow(std::uint64_t w, std::uint8_t limit) {
  return (w - kOnes * limit) & ~w & kHighs;
}

// Nonzero when some byte of w equals `value`.
constexpr std::uint64_t HasByte(std::uint64_t w, std::uint8_t value) {
  return HasByteBelow(w ^ (kOnes * value), 1);
}

// Pair arithmetic, every step modulo 256 as uint8_t gives it.
constexpr std::uint8_t JisLeadToSjis(std::uint8_t j1) {
  const auto half = static_cast<std::uint8_t>(static_cast<std::uint8_t>(j1 + 1) >> 1);
  return static_cast<std::uint8_t>(half + (j1 < 0x5F ? 0x70 : 0xB0));
}

constexpr std::uint8_t JisTrailToSjis(std::uint8_t j1, std::uint8_t j2) {
  if ((j1 & 1) == 0) return static_cast<std::uint8_t>(j2 + 0x7E);
  return static_cast<std::uint8_t>(j2 + (j2 <= 0x5F ? 0x1F : 0x20));
}

constexpr std::uint8_t SjisLeadToJis(std::uint8_t s1, std::uint8_t s2) {
  const auto base = static_cast<std::uint8_t>(s1 - (s1 < 0xA0 ? 0x70 : 0xB0));
  const auto j1 = static_cast<std::uint8_t>(2 * base);
  return s2 < 0x9F ? static_cast<std::uint8_t>(j1 - 1) : j1;
}

constexpr std::uint8_t SjisTrailToJis(std::uint8_t s2) {
  if (s2 >= 0x9F) return static_cast<std::uint8_t>(s2 - 0x7E);
  return static_cast<std::uint8_t>(s2 - (s2 <= 0x7F ? 0x1F : 0x20));
}

// The same arithmetic laid out in tables, so that the bulk loops convert a pair
// with loads instead of data-dependent branches.
struct PairTables {
  std::uint8_t jisLead[256];          // JisLeadToSjis(j1)
  std::uint8_t jisTrail[2][256];      // JisTrailToSjis by the parity of j1
  std::uint8_t sjisLeadBase[256];     // SjisLeadToJis(s1, 0x9F)
  std::uint8_t sjisTrail[256];        // SjisTrailToJis(s2)
  std::uint8_t sjisTrailLowers[256];  // 1 when s2 < 0x9F lowers j1
};

constexpr PairTables MakePairTables() {
  PairTables t{};
  for (int b = 0; b < 256; ++b) {
    const auto u = static_cast<std::uint8_t>(b);
    t.jisLead[b] = JisLeadToSjis(u);
    t.jisTrail[0][b] = JisTrailToSjis(0, u);
    t.jisTrail[1][b] = JisTrailToSjis(1, u);
    t.sjisLeadBase[b] = SjisLeadToJis(u, 0x9F);
    t.sjisTrail[b] = SjisTrailToJis(u);
    t.sjisTrailLowers[b] = u < 0x9F ? 1 : 0;
  }
  return t;
}

inline constexpr PairTables kPairTables = MakePairTables();

inline void WriteJisPairAsSjis(std::uint8_t* out, std::uint8_t j1, std::uint8_t j2) {
  out[0] = kPairTables.jisLead[j1];
  out[1] = kPairTables.jisTrail[j1 & 1][j2];
}

inline void WriteSjisPairAsJis(std::uint8_t* out, std::uint8_t s1, std::uint8_t s2,
                               std::uint8_t setBits) {
  out[0] = static_cast<std::uint8_t>(
      static_cast<std::uint8_t>(kPairTables.sjisLeadBase[s1] - kPairTables.sjisTrailLowers[s2]) |
      setBits);
  out[1] = static_cast<std::uint8_t>(kPairTables.sjisTrail[s2] | setBits);
}

// The second byte of the merged character when the half-width `kana` (0xA0-0xDF)
// and the byte `mark` form one character, else 0.
constexpr std::uint8_t MergedKana(std::uint8_t kana, std::uint8_t mark) {
  const std::uint8_t v = HalfKanaTable[(kana & 0x7F) - 0x20];
  if (mark == 0xDE) {
    if (kana == 0xB3) return 0x74;
    if ((kana >= 0xB6 && kana <= 0xC4) || (kana >= 0xCA && kana <= 0xCE)) return v + 1;
  } else if (mark == 0xDF) {
    if (kana >= 0xCA && kana <= 0xCE) return v + 2;
  }
  return 0;
}

// SjisKanaToJis on raw bytes: writes two bytes, returns how many input bytes it
// consumed (1 or 2). A byte outside 0xA0-0xDF, which the converters never pass,
// is written as EucKanaReplacement.
inline std::size_t SjisKana(const std::uint8_t* s, std::size_t n, std::size_t i,
                            std::uint8_t* out) {
  const std::uint8_t kana = ByteAt(s, n, i);
  if (kana < 0xA0 || kana > 0xDF) {
    out[0] = EucKanaReplacement[0];
    out[1] = EucKanaReplacement[1];
    return 1;
  }
  const std::uint8_t row = HalfKanaRow(kana);
  out[0] = row;
  out[1] = HalfKanaTable[kana - 0xA0];
  if (row == 0x25 && i + 1 < n) {
    if (const std::uint8_t merged = MergedKana(kana, s[i + 1])) {
      out[1] = merged;
      return 2;
    }
  }
  return 1;
}

// EucKanaToJis on raw bytes, the byte at i being 0x8E: writes two bytes, returns
// how many positions it consumed (2 or 4; the 0x8E and the byte after it count
// even when the 0x8E is the last byte).
inline std::size_t EucKana(const std::uint8_t* s, std::size_t n, std::size_t i, std::uint8_t* out) {
  const std::uint8_t low = ByteAt(s, n, i + 1) & 0x7F;
  if (low < 0x20 || low > 0x5F) {
    out[0] = EucKanaReplacement[0];
    out[1] = EucKanaReplacement[1];
    return 2;
  }
  const auto kana = static_cast<std::uint8_t>(low + 0x80);
  const std::uint8_t row = HalfKanaRow(kana);
  out[0] = row;
  out[1] = HalfKanaTable[low - 0x20];
  if (row == 0x25 && i + 2 < n && s[i + 2] == 0x8E) {
    if (const std::uint8_t merged = MergedKana(kana, ByteAt(s, n, i + 3))) {
      out[1] = merged;
      return 4;
    }
  }
  return 2;
}

}  // namespace yomiku::jconvert::detail
