// EucToJis and SjisToJis: writing ISO-2022-JP text.
//
// The converters write ESC $ B before a byte above 0x7F met in one-byte mode and
// the chosen one-byte escape, ESC ( J (JIS X 0201 Roman) unless told ESC ( B
// (ASCII), before any byte up to 0x7F met in two-byte mode.
// Half-width katakana become JIS X 0208 characters unless told to stay: then
// they are written in a mode of their own, after ESC ( I or between SO and
// SI, which the other two modes leave and enter as each other.
// Nothing is written after the last byte, so a text that ends in two-byte or
// katakana mode stays there.
#include <algorithm>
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

constexpr std::uint8_t kToTwoByte[3] = {0x1B, 0x24, 0x42};  // ESC $ B
constexpr std::uint8_t kToKana[3] = {0x1B, 0x28, 0x49};     // ESC ( I
constexpr std::uint8_t kShiftOut = 0x0E, kShiftIn = 0x0F;

enum class Mode : std::uint8_t { OneByte, TwoByte, Kana };

std::uint8_t* Put3(std::uint8_t* out, const std::uint8_t (&seq)[3]) {
  out[0] = seq[0];
  out[1] = seq[1];
  out[2] = seq[2];
  return out + 3;
}

// Copies the run of bytes up to 0x7F that starts at i; returns where it ends.
std::size_t CopySevenBitRun(const std::uint8_t* s, std::size_t n, std::size_t i,
                            std::uint8_t*& out) {
  while (i + 8 <= n) {
    const std::uint64_t w = detail::Load64(s + i);
    if ((w & detail::kHighs) != 0) break;
    detail::Store64(out, w);
    out += 8;
    i += 8;
  }
  while (i < n && s[i] <= 0x7F) *out++ = s[i++];
  return i;
}

#if defined(YOMIKU_JCONVERT_SSE2)
namespace sd = detail::simd;

// The escape sequences as the bytes of little-endian words, for the block paths.
constexpr std::uint32_t kToTwoByte32 = 0x42241B;
constexpr std::uint32_t ToOneByte32(JisAscii ascii) {
  return 0x281B | static_cast<std::uint32_t>(ascii) << 16;
}

// Bit k of the result is set when byte k of the 64 at p passes `test`.
template <typename Test>
std::uint64_t Mask64(const std::uint8_t* p, Test test) {
  const auto part = [&](int k) {
    return static_cast<std::uint64_t>(sd::Mask(test(sd::Load(p + 16 * k))));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
}

// Windows of 64 bytes while the text holds 16 more after the window, so that a
// run can be converted sixteen bytes at a time and a kana read without a
// bounds check. One pass over a window finds its bytes above 0x7F and its
// kana, so that going from one run to the next is a few bit operations. A run
// of two-byte mode holds pairs from its start and ends at the first byte up to
// 0x7F or kana in a first byte's place. Stops at the first window that
// starts at or after end. Returns the next position; the mode carries on
// from there.
//
// Each mode has a loop of its own, so that the step from one run to the next
// (once every few bytes of a dictionary) chooses nothing by the mode.
//
// With kKeepKana, a half-width katakana ends the blocks: the caller writes it.
template <typename Code, bool kKeepKana>
std::size_t JisBlocks(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t end,
                      std::uint8_t*& out, bool& twoByte, JisAscii ascii) {
  const std::uint32_t toOneByte32 = ToOneByte32(ascii);
  constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
  std::size_t base = 0;
  std::uint64_t high = 0;
  // Bit k: byte k ends a run of two-byte mode when it stands in a first byte's place.
  std::uint64_t endsPairs = 0;
  const auto nextWindow = [&] {
    if (i + 80 > n || i >= end) return false;
    base = i;
    high = Mask64(s + base, [](sd::V v) { return v; });
    endsPairs = ~high | Mask64(s + base, Code::IsKana);
    return true;
  };
  if (!nextWindow()) return i;
  std::uint8_t* o = out;
  bool inTwoByte = twoByte;
  for (;;) {
    if (!inTwoByte) {
      for (;;) {
        const auto at = static_cast<unsigned>(i - base);
        const std::uint64_t ahead = high >> at;
        const unsigned length = ahead ? static_cast<unsigned>(std::countr_zero(ahead)) : 64 - at;
        // Most runs are shorter than 16 bytes: the first block is written
        // whatever the length, and the bytes past it are overwritten later.
        for (unsigned k = 0;;) {
          sd::Store(o + k, sd::Load(s + i + k));
          k += 16;
          if (k >= length) break;
        }
        o += length;
        i += length;
        if (ahead != 0) break;
        if (!nextWindow()) {
          out = o;
          twoByte = false;
          return i;
        }
      }
      if (kKeepKana && Code::KanaAt(s, n, i) != 0) {
        out = o;
        twoByte = false;
        return i;
      }
      // The escape sequence as one four-byte store, its fourth byte overwritten later.
      std::memcpy(o, &kToTwoByte32, 4);
      o += 3;
    }
    inTwoByte = false;
    for (;;) {
      const auto at = static_cast<unsigned>(i - base);
      const std::uint64_t ahead = (endsPairs >> at) & kEvenBits;
      // A pair that the window's end cuts is converted whole.
      const unsigned length =
          ahead ? static_cast<unsigned>(std::countr_zero(ahead)) : (64 - at + 1) & ~1u;
      for (unsigned k = 0;;) {
        sd::Store(o + k, Code::Pairs(sd::Load(s + i + k)));
        k += 16;
        if (k >= length) break;
      }
      o += length;
      i += length;
      if (ahead != 0) {
        if (s[i] <= 0x7F) break;
        if (kKeepKana) {
          out = o;
          twoByte = true;
          return i;
        }
        i = Code::Unit(s, n, i, o);  // a kana
        o += 2;
        if (i < base + 64) continue;
      }
      if (!nextWindow()) {
        out = o;
        twoByte = true;
        return i;
      }
    }
    std::memcpy(o, &toOneByte32, 4);
    o += 3;
  }
}
#endif

// Converts from i up to end or a little past it (a window or a character
// that starts before end is converted whole); returns the next position.
// Whether to switch mode depends only on the byte at hand, so where one part
// ends and the next begins changes nothing in the result.
template <typename Code>
std::size_t ToJisPart(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t end,
                      std::uint8_t*& out, Mode& mode, JisAscii ascii) {
  bool twoByte = mode == Mode::TwoByte;
#if defined(YOMIKU_JCONVERT_SSE2)
  i = JisBlocks<Code, false>(s, n, i, end, out, twoByte, ascii);
#endif
  const std::uint8_t toOneByte[3] = {0x1B, 0x28, static_cast<std::uint8_t>(ascii)};
  while (i < end) {
    if (twoByte) {
      while (i < end && s[i] > 0x7F) {
        i = Code::Unit(s, n, i, out);
        out += 2;
      }
      if (i >= end) break;
      out = Put3(out, toOneByte);
      twoByte = false;
    }
    i = CopySevenBitRun(s, end, i, out);
    if (i >= end) break;
    out = Put3(out, kToTwoByte);
    twoByte = true;
  }
  mode = twoByte ? Mode::TwoByte : Mode::OneByte;
  return i;
}

// ToJisPart keeping half-width katakana in the form told. The runs between
// them go through the blocks.
template <typename Code>
std::size_t ToJisPartKeepingKana(const std::uint8_t* s, std::size_t n, std::size_t i,
                                 std::size_t end, std::uint8_t*& out, Mode& mode, JisAscii ascii,
                                 JisKana kana) {
  const std::uint8_t toOneByte[3] = {0x1B, 0x28, static_cast<std::uint8_t>(ascii)};
  const bool shift = kana == JisKana::ShiftOut;
  while (i < end) {
#if defined(YOMIKU_JCONVERT_SSE2)
    if (mode != Mode::Kana) {
      bool twoByte = mode == Mode::TwoByte;
      i = JisBlocks<Code, true>(s, n, i, end, out, twoByte, ascii);
      mode = twoByte ? Mode::TwoByte : Mode::OneByte;
    }
#endif
    while (i < end) {
      if (const std::uint8_t k = Code::KanaAt(s, n, i); k != 0) {
        if (mode != Mode::Kana) {
          // SO is written in ASCII mode only, where every reader expects it.
          if (shift && mode == Mode::TwoByte) out = Put3(out, toOneByte);
          if (shift) {
            *out++ = kShiftOut;
          } else {
            out = Put3(out, kToKana);
          }
          mode = Mode::Kana;
        }
        *out++ = k & 0x7F;
        i += Code::kKanaBytes;
        continue;
      }
      const bool high = s[i] > 0x7F;
      if (mode == Mode::Kana) {
        if (shift) *out++ = kShiftIn;
        if (high) {
          out = Put3(out, kToTwoByte);
        } else if (!shift) {
          out = Put3(out, toOneByte);
        }
        mode = high ? Mode::TwoByte : Mode::OneByte;
#if defined(YOMIKU_JCONVERT_SSE2)
        break;  // back to the blocks
#endif
      }
      if (high) {
        if (mode != Mode::TwoByte) out = Put3(out, kToTwoByte);
        mode = Mode::TwoByte;
        i = Code::Unit(s, n, i, out);
        out += 2;
      } else {
        if (mode != Mode::OneByte) out = Put3(out, toOneByte);
        mode = Mode::OneByte;
        i = CopySevenBitRun(s, end, i, out);
      }
    }
  }
  return i;
}

// Input bytes converted between two growths of the result.
constexpr std::size_t kPartBytes = 16 * 1024;
// A part may run past its end by a window and a character.
constexpr std::size_t kPartOverrun = 64 + 4;
// No input byte becomes more than five: an escape sequence and a pair for a
// lone byte; six when half-width katakana are kept: SI, an escape sequence
// and a pair for a lone byte after a kana. The block paths may write up to 16
// bytes past what they keep.
constexpr std::size_t Room(std::size_t inputBytes, JisKana kana) {
  return (kana == JisKana::FullWidth ? 5 : 6) * inputBytes + 16;
}

// The converter for one source code: Code::Unit converts the character that
// starts at i (its first byte above 0x7F), writes two bytes and returns the
// next i; Code::KanaAt gives the Shift_JIS byte of the half-width katakana at
// i, or 0, and Code::kKanaBytes how many bytes it takes.
//
// The result is reserved once for the longest text it can become but grown a
// part at a time: the bytes that each growth fills with zeros are still in
// the cache when the conversion overwrites them, and the pages of the
// reserve that the text never reaches are never touched.
// Room the caller made beforehand (JisRoom) is used as it is.
template <typename Code, bool kKeepKana>
void ToJisIn(std::string_view text, JisAscii ascii, JisKana kana, std::string& result) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  result.clear();
  result.reserve(Room(n + kPartOverrun, kana));  // nothing when the caller made the room
  std::size_t kept = 0;
  std::size_t i = 0;
  Mode mode = Mode::OneByte;
  while (i < n) {
    const std::size_t end = std::min(n, i + kPartBytes);
    const std::size_t needed = kept + Room(end - i + kPartOverrun, kana);
    if (needed > result.size()) result.resize(needed);
    auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
    std::uint8_t* out = begin + kept;
    if constexpr (kKeepKana) {
      i = ToJisPartKeepingKana<Code>(s, n, i, end, out, mode, ascii, kana);
    } else {
      i = ToJisPart<Code>(s, n, i, end, out, mode, ascii);
    }
    kept = static_cast<std::size_t>(out - begin);
  }
  result.resize(kept);
}

// Each form a loop of its own, so that the full-width one keeps the layout it
// has alone.
template <typename Code>
void ToJis(std::string_view text, JisAscii ascii, JisKana kana, std::string& result) {
  if (kana == JisKana::FullWidth) return ToJisIn<Code, false>(text, ascii, kana, result);
  ToJisIn<Code, true>(text, ascii, kana, result);
}

template <typename Code>
std::string ToJis(std::string_view text, JisAscii ascii, JisKana kana) {
  std::string result;
  ToJis<Code>(text, ascii, kana, result);
  return result;
}

struct FromEuc {
  static constexpr std::size_t kKanaBytes = 2;
  static std::uint8_t KanaAt(const std::uint8_t* s, std::size_t n, std::size_t i) {
    const std::uint8_t low = ByteAt(s, n, i + 1);
    return s[i] == 0x8E && low >= 0xA1 && low <= 0xDF ? low : 0;
  }
  static std::size_t Unit(const std::uint8_t* s, std::size_t n, std::size_t i, std::uint8_t* out) {
    const std::uint8_t b = s[i];
    if (b == 0x8E) return i + detail::EucKana(s, n, i, out);
    out[0] = b & 0x7F;
    out[1] = ByteAt(s, n, i + 1) & 0x7F;
    return i + 2;
  }
#if defined(YOMIKU_JCONVERT_SSE2)
  static sd::V IsKana(sd::V v) {
    return sd::Equal(v, 0x8E);
  }
  static sd::V Pairs(sd::V v) {
    return _mm_and_si128(v, sd::Splat(0x7F));
  }
#endif
};

struct FromSjis {
  static constexpr std::size_t kKanaBytes = 1;
  static std::uint8_t KanaAt(const std::uint8_t* s, std::size_t, std::size_t i) {
    return s[i] >= 0xA1 && s[i] <= 0xDF ? s[i] : 0;
  }
  static std::size_t Unit(const std::uint8_t* s, std::size_t n, std::size_t i, std::uint8_t* out) {
    const std::uint8_t b = s[i];
    if (b >= 0xA1 && b <= 0xDF) return i + detail::SjisKana(s, n, i, out);
    detail::WriteSjisPairAsJis(out, b, ByteAt(s, n, i + 1), 0);
    return i + 2;
  }
#if defined(YOMIKU_JCONVERT_SSE2)
  static sd::V IsKana(sd::V v) {
    return sd::InRange<0xA1, 0xDF>(v);
  }
  // SjisPairToJis on eight pairs, the first bytes in the even lanes; every
  // step modulo 256, as the arithmetic is applied to any pair unchecked.
  static sd::V Pairs(sd::V v) {
    const sd::V next = _mm_srli_si128(v, 1);
    const sd::V base = _mm_sub_epi8(_mm_sub_epi8(v, sd::Splat(0x70)),
                                    _mm_and_si128(sd::AtLeast<0xA0>(v), sd::Splat(0x40)));
    // Adding the compare result lowers j1 by one where the second byte is below 0x9F.
    const sd::V lowers = _mm_andnot_si128(sd::AtLeast<0x9F>(next), sd::Splat(0xFF));
    const sd::V lead = _mm_add_epi8(_mm_add_epi8(base, base), lowers);
    const sd::V trail =
        _mm_sub_epi8(_mm_add_epi8(_mm_sub_epi8(v, sd::Splat(0x1F)), sd::AtLeast<0x80>(v)),
                     _mm_and_si128(sd::AtLeast<0x9F>(v), sd::Splat(0x5E)));
    const sd::V oddLanes = _mm_set1_epi16(static_cast<short>(0xFF00));
    return sd::Select(oddLanes, trail, lead);
  }
#endif
};

}  // namespace

std::string EucToJis(std::string_view text) {
  return ToJis<FromEuc>(text, JisAscii::Roman, JisKana::FullWidth);
}

// Byte by byte: only the rare dictionaries with 0x8F characters come here.
// The plane letter of EUC-JP's 0x8F character whose first byte is b1: JIS X
// 0213 plane 2 (P) in its rows, which JIS X 0212 (D) leaves empty.
constexpr std::uint8_t PlaneOf(std::uint8_t b1) {
  const int row = (b1 & 0x7F) - 0x20;
  const bool plane2 =
      row == 1 || (row >= 3 && row <= 5) || row == 8 || (row >= 12 && row <= 15) || row >= 78;
  return plane2 ? 0x50 : 0x44;
}

std::string EucToJis(std::string_view text, JisAscii ascii, JisKana kana, JisPlane planes) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  const std::uint8_t toOneByte[3] = {0x1B, 0x28, static_cast<std::uint8_t>(ascii)};
  const bool shift = kana == JisKana::ShiftOut;
  std::string out;
  out.reserve(n + n / 4 + 16);
  Mode mode = Mode::OneByte;
  std::uint8_t plane = 0;  // in two-byte mode: D or P after ESC $ (, 0 after ESC $ B
  const auto put3 = [&](const std::uint8_t(&seq)[3]) {
    out.append(reinterpret_cast<const char*>(seq), 3);
  };
  // Leaves kana mode between SO and SI for any other.
  const auto unshift = [&] {
    if (mode == Mode::Kana && shift) {
      out += static_cast<char>(kShiftIn);
      mode = Mode::OneByte;
    }
  };
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = s[i];
    if (b <= 0x7F) {
      unshift();
      if (mode != Mode::OneByte) put3(toOneByte);
      mode = Mode::OneByte;
      out += static_cast<char>(b);
      ++i;
    } else if (b == 0x8E && kana != JisKana::FullWidth && FromEuc::KanaAt(s, n, i) != 0) {
      if (mode != Mode::Kana) {
        if (shift && mode == Mode::TwoByte) put3(toOneByte);
        if (shift) {
          out += static_cast<char>(kShiftOut);
        } else {
          put3(kToKana);
        }
        mode = Mode::Kana;
      }
      out += static_cast<char>(s[i + 1] & 0x7F);
      i += 2;
    } else if (b == 0x8F) {
      unshift();
      const std::uint8_t wanted = planes == JisPlane::ByRow ? PlaneOf(ByteAt(s, n, i + 1))
                                                            : static_cast<std::uint8_t>(planes);
      if (mode != Mode::TwoByte || plane != wanted) {
        out += "\x1B$(";
        out += static_cast<char>(wanted);
      }
      mode = Mode::TwoByte;
      plane = wanted;
      out += static_cast<char>(ByteAt(s, n, i + 1) & 0x7F);
      out += static_cast<char>(ByteAt(s, n, i + 2) & 0x7F);
      i += 3;
    } else {
      unshift();
      if (mode != Mode::TwoByte || plane != 0) put3(kToTwoByte);
      mode = Mode::TwoByte;
      plane = 0;
      std::uint8_t pair[2];
      i = FromEuc::Unit(s, n, i, pair);
      out.append(reinterpret_cast<const char*>(pair), 2);
    }
  }
  return out;
}

std::string SjisToJis(std::string_view text) {
  return ToJis<FromSjis>(text, JisAscii::Roman, JisKana::FullWidth);
}

std::string SjisToJis(std::string_view text, JisAscii ascii, JisKana kana) {
  return ToJis<FromSjis>(text, ascii, kana);
}

void SjisToJis(std::string_view text, JisAscii ascii, JisKana kana, std::string& out) {
  ToJis<FromSjis>(text, ascii, kana, out);
}

std::size_t SjisToJisRoom(std::size_t bytes, JisKana kana) {
  return Room(bytes + kPartOverrun, kana);
}

}  // namespace yomiku::jconvert
