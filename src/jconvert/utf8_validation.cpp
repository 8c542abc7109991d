// ScanUtf8, IsValidUtf8 and IsValidUtf8Scalar.
#include "jconvert/utf8_validation.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "jconvert/unicode.h"

#if defined(__x86_64__) && !defined(YOMIKU_JCONVERT_NO_SIMD)
#define YOMIKU_UTF8_AVX2 1
#include <immintrin.h>
#endif

namespace yomiku::jconvert {
namespace {

// Whether the three bytes at s are a half-width katakana, U+FF61-U+FF9F
// (EF BD A1-BF, EF BE 80-9F), which Shift_JIS writes in one byte.
constexpr bool IsHalfWidthKana(const std::uint8_t* s) {
  return s[0] == 0xEF && ((s[1] == 0xBD && s[2] >= 0xA1) || (s[1] == 0xBE && s[2] <= 0x9F));
}

// Validates from s to s + n one character at a time; multiByte is or-ed in.
// With kCount, sjisBytes counts what ScanUtf8CountingSjis says.
template <bool kCount>
Utf8Scan ScalarScan(const std::uint8_t* s, std::size_t n, std::size_t* sjisBytes = nullptr) {
  Utf8Scan scan;
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < n) {
    const std::uint8_t b = s[i];
    if (b < 0x80) {
      ++i;
      ++count;
      continue;
    }
    scan.multiByte = true;
    std::size_t length;
    std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      scan.valid = false;
      return scan;
    }
    if (n - i < length || s[i + 1] < lo || s[i + 1] > hi) {
      scan.valid = false;
      return scan;
    }
    for (std::size_t k = 2; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        scan.valid = false;
        return scan;
      }
    }
    count += length == 3 && IsHalfWidthKana(s + i) ? 1 : 2;
    i += length;
  }
  if constexpr (kCount) *sjisBytes = count;
  return scan;
}

#if defined(YOMIKU_UTF8_AVX2)

// The error classes of a pair of adjacent bytes, one bit each.
constexpr std::uint8_t kTooShort = 1 << 0;   // lead then a non-continuation
constexpr std::uint8_t kTooLong = 1 << 1;    // ASCII then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80-9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90-BF, F5-FF
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0-BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0-C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 80-8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // continuation then continuation
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

#pragma GCC diagnostic ignored "-Wpsabi"
#define YOMIKU_TARGET __attribute__((target("avx2")))

YOMIKU_TARGET inline __m256i Table16(std::uint8_t a0, std::uint8_t a1, std::uint8_t a2,
                                     std::uint8_t a3, std::uint8_t a4, std::uint8_t a5,
                                     std::uint8_t a6, std::uint8_t a7, std::uint8_t a8,
                                     std::uint8_t a9, std::uint8_t a10, std::uint8_t a11,
                                     std::uint8_t a12, std::uint8_t a13, std::uint8_t a14,
                                     std::uint8_t a15) {
  return _mm256_setr_epi8(
      static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2), static_cast<char>(a3),
      static_cast<char>(a4), static_cast<char>(a5), static_cast<char>(a6), static_cast<char>(a7),
      static_cast<char>(a8), static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
      static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
      static_cast<char>(a15), static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2),
      static_cast<char>(a3), static_cast<char>(a4), static_cast<char>(a5), static_cast<char>(a6),
      static_cast<char>(a7), static_cast<char>(a8), static_cast<char>(a9), static_cast<char>(a10),
      static_cast<char>(a11), static_cast<char>(a12), static_cast<char>(a13),
      static_cast<char>(a14), static_cast<char>(a15));
}

// The 32 bytes that end n bytes before the end of input (which follows prev).
template <int N>
YOMIKU_TARGET inline __m256i Prev(__m256i input, __m256i prev) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
}

struct Tables {
  __m256i high1, low1, high2, nibble;
};

YOMIKU_TARGET inline __m256i BlockErrors(__m256i input, __m256i prevInput, const Tables& t) {
  const __m256i prev1 = Prev<1>(input, prevInput);
  const __m256i b1High =
      _mm256_shuffle_epi8(t.high1, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), t.nibble));
  const __m256i b1Low = _mm256_shuffle_epi8(t.low1, _mm256_and_si256(prev1, t.nibble));
  const __m256i b2High =
      _mm256_shuffle_epi8(t.high2, _mm256_and_si256(_mm256_srli_epi16(input, 4), t.nibble));
  const __m256i special = _mm256_and_si256(_mm256_and_si256(b1High, b1Low), b2High);
  // A third byte after E0-EF, a fourth after F0-FF must be continuations, and
  // only those may be continuations the pair test took for two in a row.
  const __m256i third =
      _mm256_subs_epu8(Prev<2>(input, prevInput), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth =
      _mm256_subs_epu8(Prev<3>(input, prevInput), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i must23 =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must23, special);
}

// Non-zero where the block ends inside a character.
YOMIKU_TARGET inline __m256i Incomplete(__m256i input) {
  const __m256i max =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                       static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  return _mm256_subs_epu8(input, max);
}

struct State {
  __m256i error, prevInput, prevIncomplete, high;
};

// With kCount, the Shift_JIS bytes of the block's characters (of its first
// `keep` bytes) are added to count: its ASCII bytes and its first bytes of
// multi-byte characters twice, less one for each half-width katakana, counted
// at its third byte. Exact for well-formed text only.
template <bool kCount>
YOMIKU_TARGET inline void Block(State& st, __m256i input, const Tables& t, std::size_t& count,
                                std::uint32_t keep = ~std::uint32_t{0}) {
  const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(input));
  if (high == 0) {
    // ASCII only: all that can be wrong is a character the last block left open.
    st.error = _mm256_or_si256(st.error, st.prevIncomplete);
    if constexpr (kCount) count += static_cast<std::size_t>(std::popcount(keep));
  } else {
    st.high = _mm256_or_si256(st.high, input);
    st.error = _mm256_or_si256(st.error, BlockErrors(input, st.prevInput, t));
    st.prevIncomplete = Incomplete(input);
    if constexpr (kCount) {
      // 0xC0-0xFF: above -65 signed, as ASCII is.
      const auto atLeastC0 = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpgt_epi8(input, _mm256_set1_epi8(-65))));
      const __m256i afterEf = _mm256_cmpeq_epi8(Prev<2>(input, st.prevInput),
                                                _mm256_set1_epi8(static_cast<char>(0xEF)));
      const __m256i prev1 = Prev<1>(input, st.prevInput);
      // A1-BF after BD, 80-9F after BE (continuations: A1-BF are above
      // -96 signed, 80-9F below).
      const __m256i upper =
          _mm256_and_si256(_mm256_cmpeq_epi8(prev1, _mm256_set1_epi8(static_cast<char>(0xBD))),
                           _mm256_cmpgt_epi8(input, _mm256_set1_epi8(-96)));
      const __m256i lower =
          _mm256_and_si256(_mm256_cmpeq_epi8(prev1, _mm256_set1_epi8(static_cast<char>(0xBE))),
                           _mm256_cmpgt_epi8(_mm256_set1_epi8(-96), input));
      const auto kana = static_cast<std::uint32_t>(
          _mm256_movemask_epi8(_mm256_and_si256(afterEf, _mm256_or_si256(upper, lower))));
      const std::uint32_t leads = atLeastC0 & high;
      count +=
          static_cast<std::size_t>(std::popcount(~high & keep) + 2 * std::popcount(leads & keep) -
                                   std::popcount(kana & keep));
    }
  }
  st.prevInput = input;
}

template <bool kCount>
YOMIKU_TARGET Utf8Scan Avx2Scan(const std::uint8_t* s, std::size_t n,
                                std::size_t* sjisBytes = nullptr) {
  const Tables t{
      Table16(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
              kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
              kTooShort | kOverlong3 | kSurrogate,
              kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
      Table16(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
              kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
              kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000),
      Table16(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
              kTooShort,
              kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
              kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
              kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
              kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort,
              kTooShort, kTooShort),
      _mm256_set1_epi8(0x0F)};
  State st{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
           _mm256_setzero_si256()};
  std::size_t i = 0;
  std::size_t count = 0;
  for (; i + 64 <= n; i += 64) {
    Block<kCount>(st, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), t, count);
    Block<kCount>(st, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32)), t, count);
    if (!_mm256_testz_si256(st.error, st.error)) return {false, true};
  }
  for (; i < n; i += 32) {
    alignas(32) std::uint8_t last[32] = {};
    const std::size_t k = n - i < 32 ? n - i : 32;
    std::memcpy(last, s + i, k);
    // The zeros after the text's last byte are no characters of it.
    const std::uint32_t keep = k == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << k) - 1;
    Block<kCount>(st, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)), t, count, keep);
  }
  if constexpr (kCount) *sjisBytes = count;
  const __m256i error = _mm256_or_si256(st.error, st.prevIncomplete);
  return {static_cast<bool>(_mm256_testz_si256(error, error)), _mm256_movemask_epi8(st.high) != 0};
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

Utf8Scan ScanUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
#if defined(YOMIKU_UTF8_AVX2)
  if (HasAvx2()) return Avx2Scan<false>(s, text.size());
#endif
  return ScalarScan<false>(s, text.size());
}

Utf8Scan ScanUtf8CountingSjis(std::string_view text, std::size_t& sjisBytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
#if defined(YOMIKU_UTF8_AVX2)
  if (HasAvx2()) return Avx2Scan<true>(s, text.size(), &sjisBytes);
#endif
  return ScalarScan<true>(s, text.size(), &sjisBytes);
}

bool IsValidUtf8(std::string_view text) {
  return ScanUtf8(text).valid;
}

Utf8Scan ScanUtf8CountingSjisScalar(std::string_view text, std::size_t& sjisBytes) {
  return ScalarScan<true>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                          &sjisBytes);
}

bool IsValidUtf8Scalar(std::string_view text) {
  return ScalarScan<false>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()).valid;
}

}  // namespace yomiku::jconvert
