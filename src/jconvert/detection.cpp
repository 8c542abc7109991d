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

constexpr std::uint8_t kShiftOut = 0x0E, kShiftIn = 0x0F;

constexpr bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
  return b >= lo && b <= hi;
}

constexpr bool IsJisPlane(std::uint8_t f) {
  return f == 0x40 || f == 0x42 || f == 0x44 || f == 0x4F || f == 0x50 || f == 0x51;
}

// Whether the SO at p begins half-width katakana as JIS shifts them: one or
// more bytes 0x21-0x5F, then SI. No other code holds SO, and a stray one is
// hardly ever followed by that.
bool ShiftsKana(const std::uint8_t* s, std::size_t n, std::size_t p) {
  std::size_t k = p + 1;
  while (k < n && InRange(s[k], 0x21, 0x5F)) ++k;
  return k > p + 1 && k < n && s[k] == kShiftIn;
}

// Position of the first byte at or after p that the main scan must look at:
// anything but the bytes 0x08-0x7F other than ESC and SO, which change nothing.
// Whole words of such bytes are skipped at once; 7-bit text is mostly that.
std::size_t SkipPlainBytes(const std::uint8_t* s, std::size_t n, std::size_t p) {
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  // Signed, the bytes below 0x08 and those from 0x80 up are both below 0x08.
  const auto special = [](sd::V v) {
    return _mm_or_si128(_mm_cmplt_epi8(v, sd::Splat(0x08)),
                        _mm_or_si128(sd::Equal(v, detail::kEsc), sd::Equal(v, kShiftOut)));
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
    const auto control = [](std::uint64_t w) {
      return detail::HasByte(w, detail::kEsc) | detail::HasByte(w, kShiftOut);
    };
    const std::uint64_t esc = control(a) | control(b) | control(c) | control(d);
    if ((high | low | esc) != 0) break;
    p += 32;
  }
  while (p < n) {
    const std::uint8_t b = s[p];
    if (b < 0x08 || b > 0x7F || b == detail::kEsc || b == kShiftOut) break;
    ++p;
  }
  return p;
}

// The first bytes of a two-byte character of each code. EUC-JP's are the rows
// of JIS X 0208 that hold characters (1-8, 16-84); Shift_JIS's those of the
// Windows code page: JIS X 0208 (rows 1-8, 15-84), the NEC row 13 and the two
// blocks of IBM extensions. Rows without a character are no evidence for a
// code that has none there.
constexpr bool IsEucLead(std::uint8_t b) {
  return InRange(b, 0xA1, 0xA8) || InRange(b, 0xB0, 0xF4);
}
constexpr bool IsSjisLead(std::uint8_t b) {
  return InRange(b, 0x81, 0x84) || InRange(b, 0x87, 0x9F) || InRange(b, 0xE0, 0xEA) ||
         InRange(b, 0xED, 0xEE) || InRange(b, 0xFA, 0xFC);
}

// One code's reading of the text, a byte at a time.
enum class Step { Inside, Complete, Invalid };

class EucReader {
 public:
  bool betweenCharacters() const { return need_ == 0; }
  // Whether a character beyond 7-bit text has been read whole.
  bool readSome() const { return readSome_; }
  Step feed(std::uint8_t b) {
    if (need_ > 0) {
      if (kana_ ? InRange(b, 0xA1, 0xDF) : InRange(b, 0xA1, 0xFE)) {
        if (--need_ > 0) return Step::Inside;
        readSome_ = true;
        return Step::Complete;
      }
      // A byte that cannot go on a character may begin the next one.
      need_ = 0;
      first(b);
      return Step::Invalid;
    }
    return first(b);
  }

 private:
  Step first(std::uint8_t b) {
    kana_ = b == 0x8E;
    if (b < 0x80) return Step::Complete;
    if (kana_ || IsEucLead(b)) {
      need_ = 1;
    } else if (b == 0x8F) {  // JIS X 0212, three bytes
      need_ = 2;
    } else {
      return Step::Invalid;
    }
    return Step::Inside;
  }

  int need_ = 0;
  bool kana_ = false;
  bool readSome_ = false;
};

class SjisReader {
 public:
  bool betweenCharacters() const { return !inside_; }
  bool readSome() const { return readSome_; }
  Step feed(std::uint8_t b) {
    if (inside_) {
      inside_ = false;
      if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC)) {
        readSome_ = true;
        return Step::Complete;
      }
      first(b);
      return Step::Invalid;
    }
    return first(b);
  }

 private:
  Step first(std::uint8_t b) {
    if (b < 0x80) return Step::Complete;
    if (InRange(b, 0xA1, 0xDF)) {  // half-width katakana
      readSome_ = true;
      return Step::Complete;
    }
    if (!IsSjisLead(b)) return Step::Invalid;
    inside_ = true;
    return Step::Inside;
  }

  bool inside_ = false;
  bool readSome_ = false;
};

// Reads the text as EUC-JP and as Shift_JIS side by side. A byte that one
// code cannot read decides for the other only once the other has read a
// whole character through that byte: a lead byte whose pair breaks off is
// no evidence for either. Both readings go on past a byte that neither
// reads.
class PairEvidence {
 public:
  bool betweenCharacters() const { return euc_.betweenCharacters() && sjis_.betweenCharacters(); }

  // The code that this byte decides, ccAscii while nothing is decided.
  std::int32_t feed(std::uint8_t b) {
    const Step e = euc_.feed(b), s = sjis_.feed(b);
    return weigh(e, s);
  }

  // The text ends: a character left open is broken off, and with nothing
  // decided the text is EUC-JP or Shift_JIS when it holds a character of
  // both, of one of them, or of neither.
  std::int32_t atEnd() {
    const auto end = [](bool between) { return between ? Step::Complete : Step::Invalid; };
    if (const std::int32_t decided =
            weigh(end(euc_.betweenCharacters()), end(sjis_.betweenCharacters()));
        decided != ccAscii) {
      return decided;
    }
    if (euc_.readSome()) return ccEucOrSjis;
    return sjis_.readSome() ? ccSjis : ccAscii;
  }

 private:
  std::int32_t weigh(Step e, Step s) {
    if (waitingFor_ == ccEuc) {
      if (e == Step::Complete) return ccEuc;
      if (e == Step::Invalid) waitingFor_ = ccAscii;
      return ccAscii;
    }
    if (waitingFor_ == ccSjis) {
      if (s == Step::Complete) return ccSjis;
      if (s == Step::Invalid) waitingFor_ = ccAscii;
      return ccAscii;
    }
    if (e == Step::Invalid && s != Step::Invalid) {
      if (s == Step::Complete) return ccSjis;
      waitingFor_ = ccSjis;
    } else if (s == Step::Invalid && e != Step::Invalid) {
      if (e == Step::Complete) return ccEuc;
      waitingFor_ = ccEuc;
    }
    return ccAscii;
  }

  EucReader euc_;
  SjisReader sjis_;
  std::int32_t waitingFor_ = ccAscii;  // the code whose open character would decide
};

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

  PairEvidence evidence;
  std::size_t p = 0;
  while (p < n) {
    // Plain 7-bit bytes are whole characters of both codes and cannot end
    // one, so they are skipped only between characters.
    if (evidence.betweenCharacters()) {
      p = SkipPlainBytes(s, n, p);
      if (p >= n) break;
    }
    const std::uint8_t b = s[p];
    if (b < 0x08 || b == 0xFF) return ccBinary;
    if (b == detail::kEsc) {
      // No character of either code holds an ESC, so a JIS sequence counts
      // wherever it stands.
      const std::uint8_t c = ByteAt(s, n, p + 1), d = ByteAt(s, n, p + 2);
      if (c == 0x24 && d == 0x42) return ccJis;
      if (c == 0x24 && d == 0x40) return ccJisOld;
      if (c == 0x28 && d == 0x49) return ccJis;  // half-width katakana
      // The planes of JIS X 0212 and JIS X 0213: ESC $ ( and the plane.
      if (c == 0x24 && d == 0x28 && IsJisPlane(ByteAt(s, n, p + 3))) return ccJis;
    }
    if (b == kShiftOut && ShiftsKana(s, n, p)) return ccJis;
    if (const std::int32_t decided = evidence.feed(b); decided != ccAscii) return decided;
    ++p;
  }
  return evidence.atEnd();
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
