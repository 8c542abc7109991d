// DetectCharCode and DetectReturnCode.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"
#include "jconvert/simd.h"

namespace yomiku::jconvert {
namespace {

using detail::ByteAt;

constexpr bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
  return b >= lo && b <= hi;
}

// Position of the first byte at or after p that the main scan must look at:
// anything but the bytes 0x08-0x7F other than ESC, which change nothing.
// Whole words of such bytes are skipped at once; 7-bit text is mostly that.
std::size_t SkipPlainBytes(const std::uint8_t* s, std::size_t n, std::size_t p) {
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  // Signed, the bytes below 0x08 and those from 0x80 up are both below 0x08.
  const auto special = [](sd::V v) {
    return _mm_or_si128(_mm_cmplt_epi8(v, sd::Splat(0x08)), sd::Equal(v, detail::kEsc));
  };
  // Four vectors a step, so that the loop costs little more than the loads.
  while (p + 64 <= n) {
    const sd::V hit =
        _mm_or_si128(_mm_or_si128(special(sd::Load(s + p)), special(sd::Load(s + p + 16))),
                     _mm_or_si128(special(sd::Load(s + p + 32)), special(sd::Load(s + p + 48))));
    if (sd::Mask(hit) != 0) break;
    p += 64;
  }
  while (p + 16 <= n) {
    const unsigned hit = sd::Mask(special(sd::Load(s + p)));
    if (hit != 0) return p + static_cast<unsigned>(std::countr_zero(hit));
    p += 16;
  }
#endif
  while (p + 32 <= n) {
    const std::uint64_t a = detail::Load64(s + p), b = detail::Load64(s + p + 8),
                        c = detail::Load64(s + p + 16), d = detail::Load64(s + p + 24);
    const std::uint64_t high = (a | b | c | d) & detail::kHighs;
    const std::uint64_t low = detail::HasByteBelow(a, 0x08) | detail::HasByteBelow(b, 0x08) |
                              detail::HasByteBelow(c, 0x08) | detail::HasByteBelow(d, 0x08);
    const std::uint64_t esc = detail::HasByte(a, detail::kEsc) | detail::HasByte(b, detail::kEsc) |
                              detail::HasByte(c, detail::kEsc) | detail::HasByte(d, detail::kEsc);
    if ((high | low | esc) != 0) break;
    p += 32;
  }
  while (p < n) {
    const std::uint8_t b = s[p];
    if (b < 0x08 || b > 0x7F || b == detail::kEsc) break;
    ++p;
  }
  return p;
}

}  // namespace

std::int32_t DetectCharCode(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();

  const std::size_t prefix = n < BinaryScanLength ? n : BinaryScanLength;
  std::size_t k = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  for (; k + 16 <= prefix; k += 16) {
    const sd::V v = sd::Load(s + k);
    const sd::V binary =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, sd::Splat(0x07)), v), sd::Equal(v, 0xFF));
    if (sd::Mask(binary) != 0) return ccBinary;
  }
#endif
  for (; k < prefix; ++k) {
    if (s[k] < 0x08 || s[k] == 0xFF) return ccBinary;
  }

  std::int32_t result = ccAscii;
  std::size_t p = 0;
  while ((result == ccAscii || result == ccEucOrSjis) && p < n) {
    p = SkipPlainBytes(s, n, p);
    if (p >= n) break;
    const std::uint8_t b = s[p];
    const std::uint8_t c = ByteAt(s, n, p + 1);
    if (b == detail::kEsc) {
      if (c == 0x24) {
        const std::uint8_t d = ByteAt(s, n, p + 2);
        if (d == 0x42) {
          result = ccJis;
        } else if (d == 0x40) {
          result = ccJisOld;
        }
        p += 3;
      } else {
        p += 2;
      }
    } else if (b < 0x08 || b == 0xFF) {
      result = ccBinary;
      p += 1;
    } else if (b == 0x80 || b == 0xA0) {
      p += 1;
    } else if (b <= 0x9F) {  // 0x81-0x9F
      if (b != 0x8E) {
        result = ccSjis;
        p += 1;
      } else {
        if (InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xA0) || InRange(c, 0xE0, 0xFC)) {
          result = ccSjis;
        } else if (InRange(c, 0xA1, 0xDF)) {
          result = ccEucOrSjis;
        }
        p += 2;
      }
    } else if (b <= 0xDF) {  // 0xA1-0xDF
      if (InRange(c, 0xF0, 0xFE)) {
        result = ccEuc;
        p += 2;
      } else if (InRange(c, 0xA1, 0xDF)) {
        result = ccEucOrSjis;
        p += 2;
      } else if (InRange(c, 0xE0, 0xEF)) {
        // Look-ahead run from c itself over the bytes 0x40 and above, until a
        // byte decides; the byte where the run stops is not examined.
        result = ccEucOrSjis;
        std::size_t q = p + 1;
        while (ByteAt(s, n, q) >= 0x40 && q < n && result == ccEucOrSjis) {
          const std::uint8_t x = s[q];
          if (InRange(x, 0x81, 0x8D) || InRange(x, 0x8F, 0x9C)) {
            result = ccSjis;
          } else if (InRange(x, 0xFD, 0xFE)) {
            result = ccEuc;
          }
          ++q;
        }
        p = q + 1;
      } else if (c <= 0x9F) {
        result = ccSjis;
        p += 2;
      } else {  // 0xA0 or 0xFF
        p += 2;
      }
    } else if (b <= 0xEF) {  // 0xE0-0xEF
      if (InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xA0)) {
        result = ccSjis;
      } else if (InRange(c, 0xFD, 0xFE)) {
        result = ccEuc;
      } else if (InRange(c, 0xA1, 0xFC)) {
        result = ccEucOrSjis;
      }
      p += 2;
    } else {  // 0xF0-0xFE
      result = ccEuc;
      p += 1;
    }
  }
  return result;
}

std::int32_t DetectReturnCode(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char b = text[k];
    if (b == '\n') return rcLf;
    if (b == '\r') return k + 1 < n && text[k + 1] == '\n' ? rcCrLf : rcCr;
  }
  return rcNone;
}

}  // namespace yomiku::jconvert
