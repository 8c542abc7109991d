// Eight bytes at a time in a 64-bit word, byte k of the text in bits 8k-8k+7
// (the word is read with memcpy on a little-endian machine; on another one the
// converters take their byte-at-a-time paths). A "flag word" holds 0x80 in each
// byte that passes a test and 0 elsewhere; a "bit mask" holds bit k for byte k.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace yomiku::jconvert::detail::swar {

inline constexpr bool kEnabled = std::endian::native == std::endian::little;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7FULL;

constexpr std::uint64_t Splat(std::uint8_t b) {
  return kOnes * b;
}

// Flags of the bytes >= c. No byte's sum reaches the next byte.
template <unsigned c>
constexpr std::uint64_t AtLeast(std::uint64_t w) {
  static_assert(c <= 0x100);
  if constexpr (c == 0) {
    return kHighs;
  } else if constexpr (c == 0x100) {
    return 0;
  } else if constexpr (c <= 0x80) {
    return (w | ((w & kLows) + Splat(static_cast<std::uint8_t>(0x80 - c)))) & kHighs;
  } else {
    return w & ((w & kLows) + Splat(static_cast<std::uint8_t>(0x100 - c))) & kHighs;
  }
}

// Flags of the bytes in lo-hi.
template <unsigned lo, unsigned hi>
constexpr std::uint64_t InRange(std::uint64_t w) {
  return AtLeast<lo>(w) & ~AtLeast<hi + 1>(w);
}

// Bit k set when byte k of the flag word is flagged.
constexpr unsigned BitMask(std::uint64_t flags) {
  return static_cast<unsigned>(((flags >> 7) * 0x0102040810204080ULL) >> 56);
}

constexpr std::array<std::uint64_t, 256> MakeSpread() {
  std::array<std::uint64_t, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    for (unsigned k = 0; k < 8; ++k) {
      if (m & (1u << k)) t[m] |= 0xFFULL << (8 * k);
    }
  }
  return t;
}

// 0xFF in byte k for each bit k of an 8-bit mask.
inline constexpr std::array<std::uint64_t, 256> kSpread = MakeSpread();

// The first bytes of two-byte characters in runs of possible first bytes: in a
// run that starts at a character boundary the first byte is a first byte, the
// next one its second, and so on. `starts` must hold bit 0 when byte 0 is in
// the run mask (the block begins on a character boundary).
constexpr unsigned RunLeads(unsigned run) {
  const unsigned starts = run & ~(run << 1);
  const unsigned evenStarts = starts & 0x55;
  // Adding a run's start bit carries through the run and clears it.
  const unsigned inEvenRuns = run & ~(run + evenStarts);
  const unsigned inOddRuns = run & ~inEvenRuns;
  return ((inEvenRuns & 0x55) | (inOddRuns & 0xAA)) & 0xFF;
}

// JIS X 0208 first and second bytes (0x21-0x7E, bit 7 ignored) to Shift_JIS, for
// every byte of the word; `previous` holds in byte k the first byte that goes
// with byte k as a second one.
constexpr std::uint64_t JisLeadsToSjis(std::uint64_t w) {
  const std::uint64_t x = w & kLows;
  const std::uint64_t half = ((x + kOnes) >> 1) & kLows;
  const std::uint64_t from5F = ((x + Splat(0x21)) & kHighs) >> 1;  // 0x40 where x >= 0x5F
  return half + Splat(0x70) + from5F;
}

constexpr std::uint64_t JisTrailsToSjis(std::uint64_t w, std::uint64_t previous) {
  const std::uint64_t x = w & kLows;
  const std::uint64_t evenLead = ((~previous) & kOnes) * 0xFF;
  const std::uint64_t from60 = ((x + Splat(0x20)) & kHighs) >> 7;
  const std::uint64_t odd = x + Splat(0x1F) + from60;
  const std::uint64_t even = x + Splat(0x7E);
  return (even & evenLead) | (odd & ~evenLead);
}

// Shift_JIS first bytes 0x81-0x9F, 0xE0-0xEF and second bytes 0x40-0xFC to JIS
// X 0208 (bit 7 clear); `next` holds in byte k the second byte of the pair
// whose first byte is byte k. Exact for those ranges, where every result is
// below 0x80.
constexpr std::uint64_t SjisLeadsToJis(std::uint64_t w, std::uint64_t next) {
  const std::uint64_t from9F = AtLeast<0x9F>(next) >> 7;
  return (((w & Splat(0x3F)) << 1) + Splat(0x1F) + from9F) & kLows;
}

constexpr std::uint64_t SjisTrailsToJis(std::uint64_t w) {
  const std::uint64_t high = (w & kHighs) >> 7;
  const std::uint64_t from9F = AtLeast<0x9F>(w) >> 7;
  const std::uint64_t add = Splat(0x61) - high - from9F * 0x5E;
  return ((w & kLows) + add) & kLows;
}

}  // namespace yomiku::jconvert::detail::swar
