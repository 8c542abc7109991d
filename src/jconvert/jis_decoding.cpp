// JisToEuc and JisToSjis: reading ISO-2022-JP text.
//
// An escape sequence is ESC and the two bytes after it, whatever they are; the
// first of them selects the mode ($ two-byte, ( one-byte, anything else keeps
// it). The byte right after a sequence is converted as a character of the new
// mode even when it is ESC, so a sequence that directly follows another one is
// not recognised.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"
#include "jconvert/simd.h"

namespace yomiku::jconvert {
namespace {

using detail::ByteAt;
using detail::kEsc;

std::size_t FindEsc(const std::uint8_t* s, std::size_t n, std::size_t from) {
  if (from >= n) return n;
  const void* hit = std::memchr(s + from, kEsc, n - from);
  return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - s) : n;
}

// Where the sequence at i leaves the mode; the byte after ESC reads 0 past the end.
bool ModeAfterEscape(const std::uint8_t* s, std::size_t n, std::size_t i, bool twoByte) {
  const std::uint8_t select = ByteAt(s, n, i + 1);
  if (select == 0x24) return true;
  if (select == 0x28) return false;
  return twoByte;
}

std::uint8_t ToEucByte(std::uint8_t b) {
  return b >= 0x21 && b <= 0x7E ? static_cast<std::uint8_t>(b | 0x80) : b;
}

// Two-byte mode of JisToEuc over [from, to): each byte 0x21-0x7E gets bit 7.
std::uint8_t* SetEucBits(const std::uint8_t* s, std::size_t from, std::size_t to,
                         std::uint8_t* out) {
  std::size_t k = from;
  for (; k + 8 <= to; k += 8) {
    const std::uint64_t w = detail::Load64(s + k);
    const std::uint64_t x = w & ~detail::kHighs;
    // For a byte below 0x80: x + 0x5F reaches bit 7 when x >= 0x21, and x + 0x01
    // stays below bit 7 when x <= 0x7E; neither sum carries into the next byte.
    const std::uint64_t atLeast21 = x + detail::kOnes * 0x5F;
    const std::uint64_t above7E = x + detail::kOnes * 0x01;
    const std::uint64_t inRange = atLeast21 & ~above7E & ~w & detail::kHighs;
    detail::Store64(out, w | inRange);
    out += 8;
  }
  for (; k < to; ++k) *out++ = ToEucByte(s[k]);
  return out;
}

#if defined(YOMIKU_JCONVERT_SSE2)
namespace sd = detail::simd;

// JisToEuc's two-byte mode: each byte 0x21-0x7E gets bit 7.
inline sd::V EucBytes(sd::V v) {
  return _mm_or_si128(v, _mm_and_si128(sd::InRange<0x21, 0x7E>(v), sd::Splat(0x80)));
}

// JisToSjis's two-byte mode on eight pairs, the first bytes in the even lanes.
inline sd::V SjisPairs(sd::V v) {
  const sd::V zero = _mm_setzero_si128();
  // JisLeadToSjis: (j1 + 1) >> 1 modulo 256, plus 0x70, or 0xB0 from 0x5F on.
  const sd::V half =
      _mm_sub_epi8(_mm_avg_epu8(v, zero), _mm_and_si128(sd::Equal(v, 0xFF), sd::Splat(0x80)));
  const sd::V lead = _mm_add_epi8(_mm_add_epi8(half, sd::Splat(0x70)),
                                  _mm_and_si128(sd::AtLeast<0x5F>(v), sd::Splat(0x40)));
  // JisTrailToSjis by the parity of the first byte, which sits one lane lower.
  const sd::V evenLead = _mm_cmpeq_epi8(_mm_and_si128(_mm_slli_si128(v, 1), sd::Splat(1)), zero);
  const sd::V oddTrail = _mm_sub_epi8(_mm_add_epi8(v, sd::Splat(0x1F)), sd::AtLeast<0x60>(v));
  const sd::V trail = sd::Select(evenLead, _mm_add_epi8(v, sd::Splat(0x7E)), oddTrail);
  const sd::V oddLanes = _mm_set1_epi16(static_cast<short>(0xFF00));
  return sd::Select(oddLanes, trail, lead);
}

// Bit k of the result is set when byte k of the 64 at p equals c.
inline std::uint64_t Mask64(const std::uint8_t* p, std::uint8_t c) {
  const auto part = [&](int k) {
    return static_cast<std::uint64_t>(sd::Mask(sd::Equal(sd::Load(p + 16 * k), c)));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
}

// Windows of 64 bytes while the text holds 16 more after the window, so that a
// run can be converted sixteen bytes at a time and the byte after an ESC read
// without a bounds check. One pass over a window finds its ESCs and the bytes
// that select a mode, so that going from one run to the next is a few bit
// operations and not a new scan. A run ends at the first ESC that begins a
// character; `afterEscape` says that the byte at i directly follows an escape
// sequence and so is a character even when it is ESC. Returns the next
// position; the mode and afterEscape carry on from there.
template <bool kPairs>
std::size_t JisBlocks(const std::uint8_t* s, std::size_t n, std::size_t i, std::uint8_t*& out,
                      bool& twoByte, bool& afterEscape) {
  constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
  while (i + 80 <= n) {
    const std::size_t base = i;
    const std::uint64_t escs = Mask64(s + base, kEsc);
    // Bit k: the byte after byte k selects two-byte or one-byte mode.
    const std::uint64_t toTwoByte = Mask64(s + base + 1, 0x24);
    const std::uint64_t toOneByte = Mask64(s + base + 1, 0x28);
    while (i < base + 64) {
      const unsigned at = static_cast<unsigned>(i - base);
      std::uint64_t ahead = (escs >> at) & ~static_cast<std::uint64_t>(afterEscape);
      // An ESC in a second byte's place is a second byte.
      if (kPairs && twoByte) ahead &= kEvenBits;
      const unsigned toWindowEnd = 64 - at;
      unsigned length = ahead ? static_cast<unsigned>(std::countr_zero(ahead)) : toWindowEnd;
      // A pair that the window's end cuts is converted whole.
      if (kPairs && twoByte) length = (length + 1) & ~1u;
      for (unsigned k = 0; k < length; k += 16) {
        const sd::V v = sd::Load(s + i + k);
        sd::Store(out + k, twoByte ? (kPairs ? SjisPairs(v) : EucBytes(v)) : v);
      }
      out += length;
      i += length;
      afterEscape = ahead != 0;
      if (afterEscape) {
        const unsigned bit = at + length;
        if ((toTwoByte >> bit) & 1) {
          twoByte = true;
        } else if ((toOneByte >> bit) & 1) {
          twoByte = false;
        }
        i += 3;
      }
    }
  }
  return i;
}
#endif

}  // namespace

std::string JisToEuc(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  std::string result(n, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;

  bool twoByte = false;
  std::size_t i = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  bool afterEscape = false;
  i = JisBlocks<false>(s, n, i, out, twoByte, afterEscape);
  if (afterEscape && i < n) {
    *out++ = twoByte ? ToEucByte(s[i]) : s[i];
    ++i;
  }
#endif
  while (i < n) {
    const std::size_t esc = FindEsc(s, n, i);
    if (twoByte) {
      out = SetEucBits(s, i, esc, out);
    } else {
      std::memcpy(out, s + i, esc - i);
      out += esc - i;
    }
    i = esc;
    if (i >= n) break;
    twoByte = ModeAfterEscape(s, n, i, twoByte);
    i += 3;
    if (i >= n) break;
    *out++ = twoByte ? ToEucByte(s[i]) : s[i];
    ++i;
  }
  result.resize(static_cast<std::size_t>(out - begin));
  return result;
}

std::string JisToSjis(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  // Escape sequences write nothing and a pair writes two bytes for two; only a
  // last byte paired with the 0 after the text writes one byte more than it reads.
  std::string result(n + 1, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;

  bool twoByte = false;
  std::size_t i = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  bool afterEscape = false;
  i = JisBlocks<true>(s, n, i, out, twoByte, afterEscape);
  if (afterEscape && i < n) {
    if (twoByte) {
      detail::WriteJisPairAsSjis(out, s[i], ByteAt(s, n, i + 1));
      out += 2;
      i += 2;
    } else {
      *out++ = s[i];
      i += 1;
    }
  }
#endif
  while (i < n) {
    if (twoByte) {
      // Every byte of two-byte mode starts a pair, CR and LF included; only an
      // ESC in the place of a first byte ends the run.
      while (i + 1 < n && s[i] != kEsc) {
        detail::WriteJisPairAsSjis(out, s[i], s[i + 1]);
        out += 2;
        i += 2;
      }
      if (i + 1 == n && s[i] != kEsc) {
        detail::WriteJisPairAsSjis(out, s[i], 0);
        out += 2;
        i += 1;
      }
    } else {
      const std::size_t esc = FindEsc(s, n, i);
      std::memcpy(out, s + i, esc - i);
      out += esc - i;
      i = esc;
    }
    if (i >= n) break;
    twoByte = ModeAfterEscape(s, n, i, twoByte);
    i += 3;
    if (i >= n) break;
    if (twoByte) {
      detail::WriteJisPairAsSjis(out, s[i], ByteAt(s, n, i + 1));
      out += 2;
      i += 2;
    } else {
      *out++ = s[i];
      i += 1;
    }
  }
  result.resize(static_cast<std::size_t>(out - begin));
  return result;
}

}  // namespace yomiku::jconvert
