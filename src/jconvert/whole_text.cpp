// FindBinaryByte, CleanPrefix and ReadsWhole: sixteen bytes a step where SSE2 is there, a
// byte at a time for the rest and elsewhere. Both codes' readings follow
// DetectCharCode's readers (detection.cpp) byte for byte.
#include "jconvert/whole_text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"
#include "jconvert/simd.h"

namespace yomiku::jconvert {
namespace {

constexpr bool In(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
  return b >= lo && b <= hi;
}

constexpr bool IsEucLead(std::uint8_t b) {
  return In(b, 0xA1, 0xA8) || In(b, 0xB0, 0xF4);
}
constexpr bool IsSjisLead(std::uint8_t b) {
  return In(b, 0x81, 0x84) || In(b, 0x87, 0x9F) || In(b, 0xE0, 0xEA) || In(b, 0xED, 0xEE) ||
         In(b, 0xFA, 0xFC);
}

// EUC-JP a byte at a time: how many bytes the open character still needs and
// whether it is half-width katakana (second byte 0xA1-0xDF).
struct EucReading {
  int need = 0;
  bool kana = false;
  // False when b cannot go on.
  bool feed(std::uint8_t b) {
    if (need > 0) {
      if (!(kana ? In(b, 0xA1, 0xDF) : In(b, 0xA1, 0xFE))) return false;
      --need;
      return true;
    }
    if (b < 0x80) return true;
    if (b == 0x8E) {
      need = 1;
      kana = true;
    } else if (b == 0x8F) {
      need = 2;
      kana = false;
    } else if (IsEucLead(b)) {
      need = 1;
      kana = false;
    } else {
      return false;
    }
    return true;
  }
};

struct SjisReading {
  bool inside = false;
  bool feed(std::uint8_t b) {
    if (inside) {
      inside = false;
      return In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC);
    }
    if (b < 0x80 || In(b, 0xA1, 0xDF)) return true;
    inside = IsSjisLead(b);
    return inside;
  }
};

bool WholeEuc(const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
  EucReading r;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  // carry: byte i is the second byte of a two-byte character.
  unsigned carry = 0;
  while (i + 16 <= n) {
    const sd::V v = sd::Load(s + i);
    const unsigned high = sd::Mask(v);
    if (high == 0 && carry == 0) {
      i += 16;
      continue;
    }
    if (sd::Mask(_mm_or_si128(sd::Equal(v, 0x8E), sd::Equal(v, 0x8F))) != 0) {
      // Kana and three-byte characters a byte at a time, until the reading
      // is past the block and between characters or inside a pair.
      r = EucReading{carry ? 1 : 0, false};
      const std::size_t end = i + 16;
      while (i < n && (i < end || r.kana || r.need == 2)) {
        if (!r.feed(s[i++])) return false;
        if (r.need == 0) r.kana = false;
      }
      if (i >= n) return r.need == 0;
      carry = r.need == 1 && !r.kana ? 1 : 0;
      r = EucReading{};
      continue;
    }
    const unsigned pair = sd::Mask(sd::InRange<0xA1, 0xFE>(v));
    if ((high & ~pair) != 0) return false;  // 0x80-0x8D, 0x90-0xA0, 0xFF
    const unsigned leads = sd::RunLeads16(pair & ~carry);
    const unsigned seconds = ((leads << 1) | carry) & 0xFFFF;
    if ((seconds & ~pair) != 0) return false;
    // Rows 9-15 and 85-94 hold no character.
    const unsigned empty =
        sd::Mask(_mm_or_si128(sd::InRange<0xA9, 0xAF>(v), sd::InRange<0xF5, 0xFE>(v)));
    if ((leads & empty) != 0) return false;
    carry = (leads >> 15) & 1;
    i += 16;
  }
  r = EucReading{carry ? 1 : 0, false};
#endif
  for (; i < n; ++i) {
    if (!r.feed(s[i])) return false;
  }
  return r.need == 0;
}

bool WholeSjis(const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
  SjisReading r;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  unsigned carry = 0;  // byte i is a second byte
  while (i + 16 <= n) {
    const sd::V v = sd::Load(s + i);
    const unsigned high = sd::Mask(v);
    if (high == 0 && carry == 0) {
      i += 16;
      continue;
    }
    const sd::V firsts = _mm_or_si128(
        _mm_or_si128(sd::InRange<0x81, 0x84>(v), sd::InRange<0x87, 0x9F>(v)),
        _mm_or_si128(_mm_or_si128(sd::InRange<0xE0, 0xEA>(v), sd::InRange<0xED, 0xEE>(v)),
                     sd::InRange<0xFA, 0xFC>(v)));
    // In a run of possible first bytes that starts between characters, every
    // other byte is a first byte; any byte may be the second.
    const unsigned leads = sd::RunLeads16(sd::Mask(firsts) & ~carry);
    const unsigned seconds = ((leads << 1) | carry) & 0xFFFF;
    const unsigned secondOk =
        sd::Mask(_mm_or_si128(sd::InRange<0x40, 0x7E>(v), sd::InRange<0x80, 0xFC>(v)));
    if ((seconds & ~secondOk) != 0) return false;
    const unsigned kana = sd::Mask(sd::InRange<0xA1, 0xDF>(v));
    if ((high & ~leads & ~seconds & ~kana) != 0) return false;
    carry = (leads >> 15) & 1;
    i += 16;
  }
  r.inside = carry != 0;
#endif
  for (; i < n; ++i) {
    if (!r.feed(s[i])) return false;
  }
  return !r.inside;
}

bool JisCarries(const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
  bool inside = false;  // byte i is a second byte
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  unsigned carry = 0;
  while (i + 16 <= n) {
    const sd::V v = sd::Load(s + i);
    const unsigned high = sd::Mask(v);
    // Single bytes: printable ASCII, TAB, LF and CR.
    const unsigned single =
        sd::Mask(_mm_or_si128(_mm_or_si128(sd::InRange<0x20, 0x7E>(v), sd::Equal(v, 0x09)),
                              _mm_or_si128(sd::Equal(v, 0x0A), sd::Equal(v, 0x0D))));
    if (high == 0 && carry == 0) {
      if (single != 0xFFFF) return false;
      i += 16;
      continue;
    }
    const unsigned firsts =
        sd::Mask(_mm_or_si128(sd::InRange<0x81, 0x9F>(v), sd::InRange<0xE0, 0xEF>(v)));
    const unsigned leads = sd::RunLeads16(firsts & ~carry);
    const unsigned seconds = ((leads << 1) | carry) & 0xFFFF;
    const unsigned secondOk =
        sd::Mask(_mm_or_si128(sd::InRange<0x40, 0x7E>(v), sd::InRange<0x80, 0xFC>(v)));
    if ((seconds & ~secondOk) != 0) return false;
    if ((~leads & ~seconds & ~single & 0xFFFF) != 0) return false;
    carry = (leads >> 15) & 1;
    i += 16;
  }
  inside = carry != 0;
#endif
  for (; i < n; ++i) {
    const std::uint8_t b = s[i];
    if (inside) {
      inside = false;
      if (!(In(b, 0x40, 0x7E) || In(b, 0x80, 0xFC))) return false;
    } else if (In(b, 0x81, 0x9F) || In(b, 0xE0, 0xEF)) {
      inside = true;
    } else if (!(In(b, 0x20, 0x7E) || b == 0x09 || b == 0x0A || b == 0x0D)) {
      return false;
    }
  }
  return !inside;
}

bool NoEightBit(const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  for (; i + 16 <= n; i += 16) {
    if (sd::Mask(sd::Load(s + i)) != 0) return false;
  }
#endif
  for (; i < n; ++i) {
    if (s[i] >= 0x80) return false;
  }
  return true;
}

constexpr bool IsBinaryByte(std::uint8_t b) {
  return b < 0x08 || b == 0xFF;
}

#if defined(YOMIKU_JCONVERT_SSE2)
// The bytes of v that IsBinaryByte takes.
detail::simd::V BinaryBytes(detail::simd::V v) {
  namespace sd = detail::simd;
  return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, sd::Splat(0x07)), v), sd::Equal(v, 0xFF));
}
#endif

// How many of the first bytes, in whole blocks of 64, hold no binary byte
// (and no ESC, with kEscape): the scan stops at the first block that holds
// one.
template <bool kEscape>
std::size_t CleanBlocks(const std::uint8_t* s, std::size_t n) {
  std::size_t i = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  const auto hits = [](sd::V v) {
    return kEscape ? _mm_or_si128(BinaryBytes(v), sd::Equal(v, 0x1B)) : BinaryBytes(v);
  };
  for (; i + 64 <= n; i += 64) {
    const sd::V hit =
        _mm_or_si128(_mm_or_si128(hits(sd::Load(s + i)), hits(sd::Load(s + i + 16))),
                     _mm_or_si128(hits(sd::Load(s + i + 32)), hits(sd::Load(s + i + 48))));
    if (sd::Mask(hit) != 0) break;
  }
#else
  for (; i + 64 <= n; i += 64) {
    for (std::size_t k = i; k < i + 64; ++k) {
      if (IsBinaryByte(s[k]) || (kEscape && s[k] == 0x1B)) return i;
    }
  }
#endif
  return i;
}

}  // namespace

std::size_t CleanPrefix(std::string_view text) {
  return CleanBlocks<true>(detail::Bytes(text), text.size());
}

std::size_t FindBinaryByte(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  i = CleanBlocks<false>(s, n);
  for (; i + 16 <= n; i += 16) {
    if (const unsigned hit = sd::Mask(BinaryBytes(sd::Load(s + i)))) {
      return i + static_cast<unsigned>(std::countr_zero(hit));
    }
  }
#endif
  for (; i < n; ++i) {
    if (IsBinaryByte(s[i])) return i;
  }
  return std::string_view::npos;
}

bool JisCarriesWhole(std::string_view sjis) {
  return JisCarries(detail::Bytes(sjis), sjis.size());
}

bool ReadsWhole(std::string_view text, std::int32_t code) {
  const std::uint8_t* s = detail::Bytes(text);
  switch (code) {
    case ccEuc:
      return WholeEuc(s, text.size());
    case ccSjis:
      return WholeSjis(s, text.size());
    case ccAscii:
      return NoEightBit(s, text.size());
    default:
      return false;
  }
}

}  // namespace yomiku::jconvert
