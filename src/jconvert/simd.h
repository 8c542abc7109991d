// Sixteen bytes at a time with SSE2, which every x86_64 machine has, so no
// build flag is needed. Elsewhere, or with YOMIKU_JCONVERT_NO_SIMD defined (the
// tests build it so once to keep the portable paths covered), kEnabled is false
// and the converters take their eight-byte and byte-at-a-time paths.
#pragma once

#if defined(__SSE2__) && !defined(YOMIKU_JCONVERT_NO_SIMD)
#define YOMIKU_JCONVERT_SSE2 1
#include <emmintrin.h>
#endif

#include <cstdint>

namespace yomiku::jconvert::detail::simd {

#if defined(YOMIKU_JCONVERT_SSE2)

inline constexpr bool kEnabled = true;

using V = __m128i;

inline V Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}

inline void Store(std::uint8_t* p, V v) {
  _mm_storeu_si128(reinterpret_cast<V*>(p), v);
}

inline V Splat(std::uint8_t b) {
  return _mm_set1_epi8(static_cast<char>(b));
}

// Bit k set for each byte k whose top bit is set (a compare result, or a byte >= 0x80).
inline unsigned Mask(V v) {
  return static_cast<unsigned>(_mm_movemask_epi8(v));
}

// 0xFF in the bytes >= c, compared without sign.
template <std::uint8_t c>
inline V AtLeast(V v) {
  return _mm_cmpeq_epi8(_mm_max_epu8(v, Splat(c)), v);
}

// 0xFF in the bytes in lo-hi, compared without sign.
template <std::uint8_t lo, std::uint8_t hi>
inline V InRange(V v) {
  return _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(v, Splat(lo)), Splat(hi)), v);
}

inline V Equal(V v, std::uint8_t c) {
  return _mm_cmpeq_epi8(v, Splat(c));
}

// 0xFF in byte k for each bit k of a 16-bit mask.
inline V Spread(unsigned mask) {
  const V bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  V v = _mm_cvtsi32_si128(static_cast<int>(mask));
  v = _mm_unpacklo_epi8(v, v);     // lo lo hi hi
  v = _mm_unpacklo_epi16(v, v);    // lo x4, hi x4
  v = _mm_shuffle_epi32(v, 0x50);  // lo x8, hi x8
  return _mm_cmpeq_epi8(_mm_and_si128(v, bits), bits);
}

inline V Select(V mask, V yes, V no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

#else

inline constexpr bool kEnabled = false;

#endif

// The first bytes of two-byte characters in runs of possible first bytes, 16
// positions wide: in a run that starts at a character boundary the first byte
// is a first byte, the next one its second, and so on.
constexpr unsigned RunLeads16(unsigned run) {
  const unsigned starts = run & ~(run << 1);
  const unsigned evenStarts = starts & 0x5555;
  // Adding a run's start bit carries through the run and clears it.
  const unsigned inEvenRuns = run & ~(run + evenStarts);
  const unsigned inOddRuns = run & ~inEvenRuns;
  return ((inEvenRuns & 0x5555) | (inOddRuns & 0xAAAA)) & 0xFFFF;
}

}  // namespace yomiku::jconvert::detail::simd
