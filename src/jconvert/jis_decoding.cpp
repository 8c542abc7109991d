// JisToEuc and JisToSjis: reading ISO-2022-JP text.
//
// Three bytes switch the mode: ESC, SO (0x0E) and SI (0x0F). An escape
// sequence is ESC and the two bytes after it, whatever they are; the first of
// them selects the mode ($ two-byte, ( one-byte: ( I half-width katakana,
// anything else ASCII; any other byte keeps the mode). ESC $ ( takes a fourth
// byte: ESC $ ( D (JIS X 0212) and ESC $ ( P (JIS X 0213 plane 2) select the
// supplementary plane, which JisToEuc writes after 0x8F as EUC-JP does and
// JisToSjis, which has no room for it, reads as two-byte mode; any other
// (ESC $ ( B, ESC $ ( Q: JIS X 0213 plane 1) two-byte mode. A sequence that
// directly follows another is a sequence too. SO shifts to half-width katakana until SI
// or the next escape sequence, as nkf reads them; SI returns to the mode SO
// left, and an SI without SO, or a second SO, does nothing. In two-byte mode
// both read the three wherever they stand: JisToSjis writes "?" for a first
// byte they follow (see TwoByteStep); JisToEuc converts byte by byte and leaves
// that to EucToSjis, which does the same. Half-width katakana
// mode turns each byte 0x21-0x5F into the Shift_JIS byte 0xA1-0xDF (EUC-JP 0x8E
// and that byte) and leaves every other byte as it is.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"
#include "jconvert/simd.h"

#if defined(YOMIKU_JCONVERT_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The windows of the common form (see PlainWindows) pack their bytes with
// SSSE3's byte shuffle, in functions compiled for it alone and taken only
// where the processor has it.
#define YOMIKU_JIS_WINDOWS 1
#include <immintrin.h>
#endif

namespace yomiku::jconvert {
namespace {

using detail::ByteAt;
using detail::kEsc;

constexpr std::uint8_t kShiftOut = 0x0E, kShiftIn = 0x0F;

enum class Mode : std::uint8_t { OneByte, TwoByte, Kana, Supplementary };

struct State {
  Mode designated = Mode::OneByte;  // by the last escape sequence
  bool shifted = false;             // by SO
  // A walk's (JisToSjisPart without writing): false once a run reads a byte
  // that may make a character JIS does not carry (see PlainRun).
  bool plain = true;
  bool replaced = false;  // a first byte of two-byte mode without its second
  // The first position that the windows of the common form (PlainWindows)
  // left to the walk run by run.
  std::size_t byRuns = SIZE_MAX;
  // After a window of another form, the walk run by run reads at least this
  // far before the next try of PlainWindows, further each time a try gets
  // nowhere: a text of half-width katakana pays for a try every 16 KiB.
  std::size_t stretch = 64;
  Mode mode() const { return shifted ? Mode::Kana : designated; }
};

constexpr bool IsControl(std::uint8_t b) {
  return b == kEsc || b == kShiftOut || b == kShiftIn;
}

// The first ESC, SO or SI at or after from; n when there is none.
std::size_t FindControl(const std::uint8_t* s, std::size_t n, std::size_t from) {
  std::size_t k = from;
  for (; k + 8 <= n; k += 8) {
    const std::uint64_t w = detail::Load64(s + k);
    // SO and SI are 0x0E and 0x0F: both 0x0E without their lowest bit.
    if ((detail::HasByte(w, kEsc) | detail::HasByte(w & ~detail::kOnes, kShiftOut)) != 0) break;
  }
  while (k < n && !IsControl(s[k])) ++k;
  return k;
}

// Reads the ESC, SO or SI at i; returns the position after it. The bytes of a
// sequence past the end read 0.
inline std::size_t ReadControl(const std::uint8_t* s, std::size_t n, std::size_t i, State& state) {
  if (s[i] != kEsc) {
    state.shifted = s[i] == kShiftOut;
    return i + 1;
  }
  const std::uint8_t select = ByteAt(s, n, i + 1);
  if (select == 0x24) {
    state.shifted = false;
    if (ByteAt(s, n, i + 2) == 0x28) {
      const std::uint8_t plane = ByteAt(s, n, i + 3);
      state.designated = plane == 0x44 || plane == 0x50 ? Mode::Supplementary : Mode::TwoByte;
      return i + 4;
    }
    state.designated = Mode::TwoByte;
  } else if (select == 0x28) {
    state.designated = ByteAt(s, n, i + 2) == 0x49 ? Mode::Kana : Mode::OneByte;
    state.shifted = false;
  }
  return i + 3;
}

constexpr std::uint8_t ToEucByte(std::uint8_t b) {
  return b >= 0x21 && b <= 0x7E ? static_cast<std::uint8_t>(b | 0x80) : b;
}

constexpr bool InPairRange(std::uint8_t b) {
  return b >= 0x21 && b <= 0x7E;
}

// Whether a run of `mode` reads only what JisCarriesWhole takes in the
// Shift_JIS it makes: printable ASCII, TAB, LF and CR in one-byte mode, pairs
// of 0x21-0x7E in two-byte mode, and no half-width katakana (nor plane
// beyond JIS X 0208) at all. Only ever too strict: a run it refuses may still
// carry.
constexpr bool IsPlainSingle(std::uint8_t b) {
  return (b >= 0x20 && b <= 0x7E) || b == 0x09 || b == 0x0A || b == 0x0D;
}
#if defined(YOMIKU_JCONVERT_SSE2)
// The bytes of v that IsPlainSingle takes.
inline detail::simd::V PlainSingleBytes(detail::simd::V v) {
  namespace sd = detail::simd;
  return _mm_or_si128(_mm_or_si128(sd::InRange<0x20, 0x7E>(v), sd::Equal(v, 0x09)),
                      _mm_or_si128(sd::Equal(v, 0x0A), sd::Equal(v, 0x0D)));
}
#endif
bool PlainRun(const std::uint8_t* s, std::size_t length, Mode mode) {
  if (length == 0) return true;
  if (mode == Mode::Kana || mode == Mode::Supplementary) return false;
  std::size_t k = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  for (; k + 16 <= length; k += 16) {
    const sd::V v = sd::Load(s + k);
    const sd::V ok = mode == Mode::TwoByte ? sd::InRange<0x21, 0x7E>(v) : PlainSingleBytes(v);
    if (sd::Mask(ok) != 0xFFFF) return false;
  }
#endif
  for (; k < length; ++k) {
    if (mode == Mode::TwoByte ? !InPairRange(s[k]) : !IsPlainSingle(s[k])) return false;
  }
  return true;
}

constexpr bool IsKanaByte(std::uint8_t b) {
  return b >= 0x21 && b <= 0x5F;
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

// In two-byte mode a byte below 0x21 (TAB, CR, LF) in a first byte's place is
// itself and keeps the mode, as iconv and nkf read a line break there; a first
// byte whose second is such a byte or the text's end is no character and
// becomes "?", as EUC-JP's do, the byte after it read again as a first byte.
// Returns how many bytes the step at i reads: 2 for a pair; 1 for a byte below
// 0x21 or a first byte without its second, which marks the state replaced.
inline std::size_t TwoByteStep(const std::uint8_t* s, std::size_t n, std::size_t i, State& state) {
  if (s[i] < 0x21) return 1;
  if (i + 1 < n && s[i + 1] >= 0x21) return 2;
  state.replaced = true;
  return 1;
}

inline void WriteTwoByteStep(const std::uint8_t* s, std::size_t i, std::size_t step,
                             std::uint8_t* out) {
  if (step == 2) {
    detail::WriteJisPairAsSjis(out, s[i], s[i + 1]);
  } else {
    out[0] = s[i] < 0x21 ? s[i] : '?';
  }
}

// PlainRun of a step of two-byte mode: a pair, or a byte below 0x21 as
// one-byte mode would read it.
inline bool PlainStep(const std::uint8_t* s, std::size_t i, std::size_t step, const State& state) {
  if (state.mode() == Mode::Supplementary) return false;
  return step == 2 ? PlainRun(s + i, 2, Mode::TwoByte) : s[i] < 0x21 && IsPlainSingle(s[i]);
}

#if defined(YOMIKU_JCONVERT_SSE2)
namespace sd = detail::simd;

// JisToEuc's two-byte mode: each byte 0x21-0x7E gets bit 7.
inline sd::V EucBytes(sd::V v) {
  return _mm_or_si128(v, _mm_and_si128(sd::InRange<0x21, 0x7E>(v), sd::Splat(0x80)));
}

// JisToSjis's half-width katakana: each byte 0x21-0x5F gets bit 7.
inline sd::V SjisKana(sd::V v) {
  return _mm_or_si128(v, _mm_and_si128(sd::InRange<0x21, 0x5F>(v), sd::Splat(0x80)));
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

// Bit k of the result is set when byte k of the 64 at p is ESC, SO or SI.
inline std::uint64_t ControlMask64(const std::uint8_t* p) {
  const auto part = [&](int k) {
    const sd::V v = sd::Load(p + 16 * k);
    const sd::V shift = sd::Equal(_mm_andnot_si128(sd::Splat(1), v), kShiftOut);
    return static_cast<std::uint64_t>(sd::Mask(_mm_or_si128(sd::Equal(v, kEsc), shift)));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
}

// Bit k of the result is set when byte k of the 64 at p is below 0x21.
inline std::uint64_t LowMask64(const std::uint8_t* p) {
  const auto part = [&](int k) {
    const sd::V v = sd::Load(p + 16 * k);
    return static_cast<std::uint64_t>(
        sd::Mask(_mm_cmpeq_epi8(_mm_min_epu8(v, sd::Splat(0x20)), v)));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
}

// The bytes of the 64 at p that make a run not plain (PlainRun): in single
// those that one-byte mode does not read plain, in pair those above 0x7E
// (the bytes of a run of pairs are at least 0x21). One pass over the window,
// so that a walk tests each run with a few bit operations.
struct PlainMasks {
  std::uint64_t single = 0, pair = 0;
};
inline PlainMasks NotPlainMasks64(const std::uint8_t* p) {
  PlainMasks masks;
  for (int k = 0; k < 4; ++k) {
    const sd::V v = sd::Load(p + 16 * k);
    const sd::V above = _mm_cmpeq_epi8(_mm_max_epu8(v, sd::Splat(0x7F)), v);
    const sd::V single = PlainSingleBytes(v);
    masks.single |= static_cast<std::uint64_t>(sd::Mask(single) ^ 0xFFFF) << (16 * k);
    masks.pair |= static_cast<std::uint64_t>(sd::Mask(above)) << (16 * k);
  }
  return masks;
}

// Whether none of the `length` bits of mask from at on is set; at + length
// may reach the window's end.
inline bool NoneIn(std::uint64_t mask, unsigned at, unsigned length) {
  if (length == 0) return true;
  const std::uint64_t bits = length >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
  return ((mask >> at) & bits) == 0;
}

// JisToSjis's two-byte mode from i, `left` bytes before the window's end, low
// the bits of the bytes below 0x21 from i on: the pairs before the first of
// them, then that byte as TwoByteStep reads it. A pair that the window's end
// cuts is converted whole, as the scalar loop reads it. Returns the next
// position.
template <bool kWrite, bool kPlain>
inline std::size_t PairRun(const std::uint8_t* s, std::size_t n, std::size_t i, unsigned left,
                           std::uint64_t low, std::uint64_t notPlain, std::uint8_t*& out,
                           State& state) {
  unsigned length = low ? static_cast<unsigned>(std::countr_zero(low)) : left;
  // A first byte whose second lies past the window and is not below 0x21.
  if (low == 0 && (length & 1) != 0 && s[i + length] >= 0x21) ++length;
  const unsigned pairs = length & ~1u;
  if (kWrite) {
    for (unsigned k = 0; k < pairs; k += 16) sd::Store(out + k, SjisPairs(sd::Load(s + i + k)));
  }
  if (kPlain && state.plain) {
    // PlainRun of the pairs: notPlain has the window's bytes from i on; a
    // pair that the window's end cuts has its second byte past them.
    state.plain = pairs == 0 || (state.mode() == Mode::TwoByte && NoneIn(notPlain, 0, pairs) &&
                                 (pairs <= left || s[i + left] <= 0x7E));
  }
  out += kWrite ? pairs : 0;
  i += pairs;
  if (pairs != length) {  // a first byte without its second
    if (kWrite) *out = '?';
    out += kWrite ? 1 : 0;
    state.replaced = true;
    state.plain = false;
    ++i;
  }
  if (low == 0) return i;
  if (IsControl(s[i])) return ReadControl(s, n, i, state);
  if (kWrite) *out = s[i];
  if (kPlain && state.plain) state.plain = PlainStep(s, i, 1, state);
  out += kWrite ? 1 : 0;
  return i + 1;
}

// Windows of 64 bytes while the text holds 16 more after the window, so that a
// run can be converted sixteen bytes at a time and the bytes of a sequence read
// without a bounds check. One pass over a window finds its ESCs, SOs and SIs, so
// that going from one run to the next is a few bit operations and not a new
// scan. A run ends at the first of them that stands in a character's first
// byte. JisToEuc (kPairs false) writes two bytes for a kana and three for a
// pair of the supplementary plane and so leaves those modes to the caller: it
// returns as soon as one begins. Windows start before end only. kWrite false
// walks the same way and writes nothing, for the state a text ends in. Returns
// the next position; the state carries on from there.
template <bool kPairs, bool kWrite = true, bool kPlain = !kWrite>
std::size_t JisBlocks(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t end,
                      std::uint8_t*& out, State& state) {
  while (i < end && i + 80 <= n) {
    const std::size_t base = i;
    const std::uint64_t controls = ControlMask64(s + base);
    const std::uint64_t lows = kPairs ? LowMask64(s + base) : 0;
    const PlainMasks notPlain = kPlain && state.plain ? NotPlainMasks64(s + base) : PlainMasks{};
    while (i < base + 64) {
      Mode mode = state.mode();
      if (mode == Mode::Supplementary) {
        if (!kPairs) return i;
        mode = Mode::TwoByte;
      }
      if (!kPairs && mode == Mode::Kana) return i;
      const unsigned at = static_cast<unsigned>(i - base);
      if (kPairs && mode == Mode::TwoByte) {
        i = PairRun<kWrite, kPlain>(s, n, i, 64 - at, lows >> at, notPlain.pair >> at, out, state);
        continue;
      }
      std::uint64_t ahead = controls >> at;
      unsigned length = ahead ? static_cast<unsigned>(std::countr_zero(ahead)) : 64 - at;
      if (kPlain && state.plain) {
        // PlainRun of a run of one-byte mode or of half-width katakana.
        state.plain = mode == Mode::OneByte ? NoneIn(notPlain.single, at, length) : length == 0;
      }
      if (kWrite) {
        if (mode == Mode::TwoByte) {
          for (unsigned k = 0; k < length; k += 16) {
            const sd::V v = sd::Load(s + i + k);
            sd::Store(out + k, kPairs ? SjisPairs(v) : EucBytes(v));
          }
        } else if (mode == Mode::OneByte) {
          for (unsigned k = 0; k < length; k += 16) sd::Store(out + k, sd::Load(s + i + k));
        } else {
          for (unsigned k = 0; k < length; k += 16) {
            sd::Store(out + k, SjisKana(sd::Load(s + i + k)));
          }
        }
        out += length;
      }
      i += length;
      if (ahead != 0) i = ReadControl(s, n, i, state);
    }
  }
  return i;
}

#if defined(YOMIKU_JIS_WINDOWS)
#define YOMIKU_JIS_TARGET __attribute__((target("ssse3,popcnt")))

// For each 8-bit mask, the places of its set bits from the lowest up: the
// shuffle that packs those of eight bytes to the front.
struct PackTable {
  alignas(16) std::uint8_t at[256][8];
};
constexpr PackTable MakePackTable() {
  PackTable table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned k = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if ((mask >> bit & 1) != 0) table.at[mask][k++] = static_cast<std::uint8_t>(bit);
    }
    for (; k < 8; ++k) table.at[mask][k] = 0x80;
  }
  return table;
}
inline constexpr PackTable kPack = MakePackTable();

bool HasPlainWindows() {
  static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
  return has;
}

// Bit k set where bit k of mask is or an odd number of the bits below it are.
constexpr std::uint64_t PrefixXor(std::uint64_t mask) {
  for (int shift = 1; shift < 64; shift *= 2) mask ^= mask << shift;
  return mask;
}

// 0xFF in byte k for each bit k of a 16-bit mask.
YOMIKU_JIS_TARGET inline sd::V SpreadBits(unsigned mask) {
  const sd::V bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const sd::V halves = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
  const sd::V v = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(mask)), halves);
  return _mm_cmpeq_epi8(_mm_and_si128(v, bits), bits);
}

// SjisPairs with the first and second bytes where the masks say, every other
// byte as it is: prev holds the byte before each of v.
YOMIKU_JIS_TARGET inline sd::V SjisPairsAt(sd::V v, sd::V prev, unsigned leads, unsigned trails) {
  const sd::V zero = _mm_setzero_si128();
  const sd::V half =
      _mm_sub_epi8(_mm_avg_epu8(v, zero), _mm_and_si128(sd::Equal(v, 0xFF), sd::Splat(0x80)));
  const sd::V lead = _mm_add_epi8(_mm_add_epi8(half, sd::Splat(0x70)),
                                  _mm_and_si128(sd::AtLeast<0x5F>(v), sd::Splat(0x40)));
  const sd::V evenLead = _mm_cmpeq_epi8(_mm_and_si128(prev, sd::Splat(1)), zero);
  const sd::V oddTrail = _mm_sub_epi8(_mm_add_epi8(v, sd::Splat(0x1F)), sd::AtLeast<0x60>(v));
  const sd::V trail = sd::Select(evenLead, _mm_add_epi8(v, sd::Splat(0x7E)), oddTrail);
  return sd::Select(SpreadBits(leads), lead, sd::Select(SpreadBits(trails), trail, v));
}

// The bits of a window of 64 bytes that PlainWindows reads its form from.
struct WindowBits {
  std::uint64_t esc, dollar, paren, third, low;  // third: @ B H J
};

// The form of a window that PlainWindows converts: its width (w, 62 to 64
// bytes), the mode of each byte (set: two-byte mode), the bytes of its
// sequences, the pairs' bytes and their first bytes, and the bytes within
// the window.
struct WindowForm {
  unsigned w;
  std::uint64_t mode, sequences, pairs, leads, inWindow;

  // The second bytes of the pairs.
  std::uint64_t trails() const { return pairs & ~leads; }
  // The bytes that are written: all but the sequences.
  std::uint64_t kept() const { return ~sequences & inWindow; }
  // Whether the window reads plain, given its bytes that a one-byte mode
  // reads plain (single) and those of 0x7F or above.
  bool plain(std::uint64_t single, std::uint64_t above) const {
    return ((~mode & ~sequences & inWindow & ~single) | (pairs & above)) == 0;
  }
  // Whether the window ends in two-byte mode.
  bool endsInTwo() const { return (mode >> (w - 1) & 1) != 0; }
};

// Whether the window, which begins in two-byte mode when `two`, holds only
// what PlainWindows reads, and then its form. Shared by the SSSE3 and the
// AVX2 forms, which differ only in how they load the bits and write the
// bytes.
inline bool ReadWindowForm(WindowBits b, bool two, WindowForm& f) {
  constexpr std::uint64_t kEven = 0x5555555555555555;
  f.w = 64;
  if (const std::uint64_t late = b.esc >> 62; late != 0) {
    f.w = 62 + static_cast<unsigned>(std::countr_zero(late));
  }
  f.inWindow = f.w == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << f.w) - 1;
  const std::uint64_t esc = b.esc & f.inWindow;
  // Neither byte after such an ESC is a control byte, so each sequence
  // lies within the window.
  const std::uint64_t designating = esc & b.third >> 2;
  const std::uint64_t toTwo = designating & b.dollar >> 1, toOne = designating & b.paren >> 1;
  if ((toTwo | toOne) != esc) return false;
  f.mode = PrefixXor(esc) ^ (two ? ~std::uint64_t{0} : 0);
  if (((toTwo & ~f.mode) | (toOne & f.mode)) != 0) return false;
  f.sequences = esc | esc << 1 | esc << 2;
  f.pairs = f.mode & ~f.sequences & f.inWindow;
  if ((f.pairs & b.low) != 0) return false;
  // A run of pairs begins after a sequence or, at the window's start, with
  // a first byte; adding its first bit clears a run that starts at an even
  // place.
  const std::uint64_t starts = f.pairs & ~(f.pairs << 1);
  const std::uint64_t evenRuns = f.pairs & ~(f.pairs + (starts & kEven));
  f.leads = (evenRuns & kEven) | (f.pairs & ~evenRuns & ~kEven);
  if (const std::uint64_t open = f.leads & ~(f.pairs >> 1); open != 0) {
    if (open != std::uint64_t{1} << (f.w - 1)) return false;  // not only a pair cut by the end
    --f.w;
    f.inWindow >>= 1;
    f.pairs &= f.inWindow;
    f.leads &= f.inWindow;
  }
  return true;
}

// Packs the bytes of `converted` whose bits of keep are set (16 of them) at
// out, eight at a time; out moves past them.
YOMIKU_JIS_TARGET inline void PackKept(sd::V converted, unsigned keep, std::uint8_t*& out) {
  for (int h = 0; h < 2; ++h) {
    const unsigned mask = keep >> (8 * h) & 0xFF;
    const sd::V half = h == 0 ? converted : _mm_srli_si128(converted, 8);
    const sd::V order = _mm_loadl_epi64(reinterpret_cast<const sd::V*>(kPack.at[mask]));
    _mm_storel_epi64(reinterpret_cast<sd::V*>(out), _mm_shuffle_epi8(half, order));
    out += std::popcount(mask);
  }
}

// Whether the windows of the common form may start in state: outside SO, in
// ASCII, JIS X 0201 Roman or JIS X 0208.
inline bool WindowsMayStart(const State& state) {
  return !state.shifted && (state.designated == Mode::OneByte || state.designated == Mode::TwoByte);
}

// Hands the mode the windows ended in, whether the text is still plain and
// the output's end back to the walk.
inline void EndWindows(State& state, bool two, bool plain, std::uint8_t* out,
                       std::uint8_t*& output) {
  state.designated = two ? Mode::TwoByte : Mode::OneByte;
  state.plain = plain;
  output = out;
}

// JisBlocks<true> for windows of the form that nkf's lines and our own JIS
// are made of, each in one pass with no step per run: no SO or SI; every ESC
// begins ESC $ or ESC ( and a third byte of @, B, H or J (two-byte mode, or
// one-byte mode), each switching to the mode it does not find; in two-byte
// mode only bytes from 0x21 on, in pairs. The mode of each byte is a prefix
// XOR of the sequences' places, the first bytes of the pairs come from the
// runs' starts, and the bytes kept are packed eight at a time. A window ends
// before a sequence that its end cuts and before a first byte whose second
// lies past it. Stops at the first window of another form, in the state
// before it, for the general walk, which reads it as these windows do;
// returns the next position.
template <bool kWrite, bool kPlain>
YOMIKU_JIS_TARGET std::size_t PlainWindows(const std::uint8_t* s, std::size_t n, std::size_t i,
                                           std::size_t end, std::uint8_t*& output, State& state) {
  if (!WindowsMayStart(state)) return i;
  std::uint8_t* out = output;
  bool two = state.designated == Mode::TwoByte;
  bool plain = state.plain;
  while (i < end && i + 80 <= n) {
    sd::V v[4];
    WindowBits b{0, 0, 0, 0, 0};
    sd::V shifts = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
      v[k] = sd::Load(s + i + 16 * k);
      const auto bits = [&](sd::V m) { return static_cast<std::uint64_t>(sd::Mask(m)) << 16 * k; };
      b.esc |= bits(sd::Equal(v[k], kEsc));
      b.dollar |= bits(sd::Equal(v[k], 0x24));
      b.paren |= bits(sd::Equal(v[k], 0x28));
      b.third |= bits(sd::Equal(_mm_or_si128(v[k], sd::Splat(0x0A)), 0x4A));
      b.low |= bits(_mm_cmpeq_epi8(_mm_min_epu8(v[k], sd::Splat(0x20)), v[k]));
      shifts = _mm_or_si128(shifts, sd::Equal(_mm_andnot_si128(sd::Splat(1), v[k]), kShiftOut));
    }
    if (sd::Mask(shifts) != 0) break;
    WindowForm f;
    if (!ReadWindowForm(b, two, f)) break;
    if (kPlain && plain) {
      std::uint64_t single = 0, above = 0;
      for (int k = 0; k < 4; ++k) {
        single |= static_cast<std::uint64_t>(sd::Mask(PlainSingleBytes(v[k]))) << 16 * k;
        above |= static_cast<std::uint64_t>(sd::Mask(sd::AtLeast<0x7F>(v[k]))) << 16 * k;
      }
      plain = f.plain(single, above);
    }
    if (kWrite) {
      const std::uint64_t trails = f.trails(), keep = f.kept();
      sd::V before = _mm_setzero_si128();
      for (int k = 0; k < 4; ++k) {
        const sd::V converted = SjisPairsAt(v[k], _mm_alignr_epi8(v[k], before, 15),
                                            static_cast<unsigned>(f.leads >> 16 * k) & 0xFFFF,
                                            static_cast<unsigned>(trails >> 16 * k) & 0xFFFF);
        before = v[k];
        PackKept(converted, static_cast<unsigned>(keep >> 16 * k) & 0xFFFF, out);
      }
    }
    two = f.endsInTwo();
    i += f.w;
  }
  EndWindows(state, two, plain, out, output);
  return i;
}

#if !defined(YOMIKU_JCONVERT_NO_AVX2)
// PlainWindows with AVX2, where the processor has it and the build does not
// leave it out (YOMIKU_JCONVERT_NO_AVX2, as one of the test builds does): the
// bits of a window from two loads and its pairs converted 32 bytes at a time;
// the packing is PlainWindows'.
#define YOMIKU_JIS_AVX2 1
#define YOMIKU_JIS_AVX2_TARGET __attribute__((target("avx2,popcnt")))

bool HasAvx2Windows() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

YOMIKU_JIS_AVX2_TARGET inline std::uint64_t Bits64(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

YOMIKU_JIS_AVX2_TARGET inline __m256i Splat32(std::uint8_t b) {
  return _mm256_set1_epi8(static_cast<char>(b));
}

YOMIKU_JIS_AVX2_TARGET inline __m256i Equal32(__m256i v, std::uint8_t b) {
  return _mm256_cmpeq_epi8(v, Splat32(b));
}

template <std::uint8_t c>
YOMIKU_JIS_AVX2_TARGET inline __m256i AtLeast32(__m256i v) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(v, Splat32(c)), v);
}

// PlainSingleBytes of 32 bytes.
YOMIKU_JIS_AVX2_TARGET inline __m256i PlainSingle32(__m256i v) {
  const __m256i printable =
      _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_max_epu8(v, Splat32(0x20)), Splat32(0x7E)), v);
  return _mm256_or_si256(_mm256_or_si256(printable, Equal32(v, 0x09)),
                         _mm256_or_si256(Equal32(v, 0x0A), Equal32(v, 0x0D)));
}

// 0xFF in byte k for each bit k of a 32-bit mask.
YOMIKU_JIS_AVX2_TARGET inline __m256i SpreadBits32(std::uint32_t mask) {
  const __m256i bytes =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bits), bits);
}

// SjisPairsAt of 32 bytes.
YOMIKU_JIS_AVX2_TARGET inline __m256i SjisPairsAt32(__m256i v, __m256i prev, std::uint32_t leads,
                                                    std::uint32_t trails) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half =
      _mm256_sub_epi8(_mm256_avg_epu8(v, zero), _mm256_and_si256(Equal32(v, 0xFF), Splat32(0x80)));
  const __m256i lead = _mm256_add_epi8(_mm256_add_epi8(half, Splat32(0x70)),
                                       _mm256_and_si256(AtLeast32<0x5F>(v), Splat32(0x40)));
  const __m256i evenLead = _mm256_cmpeq_epi8(_mm256_and_si256(prev, Splat32(1)), zero);
  const __m256i oddTrail = _mm256_sub_epi8(_mm256_add_epi8(v, Splat32(0x1F)), AtLeast32<0x60>(v));
  const __m256i trail = _mm256_blendv_epi8(oddTrail, _mm256_add_epi8(v, Splat32(0x7E)), evenLead);
  return _mm256_blendv_epi8(_mm256_blendv_epi8(v, trail, SpreadBits32(trails)), lead,
                            SpreadBits32(leads));
}

template <bool kWrite, bool kPlain>
YOMIKU_JIS_AVX2_TARGET std::size_t PlainWindowsAvx2(const std::uint8_t* s, std::size_t n,
                                                    std::size_t i, std::size_t end,
                                                    std::uint8_t*& output, State& state) {
  if (!WindowsMayStart(state)) return i;
  std::uint8_t* out = output;
  bool two = state.designated == Mode::TwoByte;
  bool plain = state.plain;
  while (i < end && i + 80 <= n) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
    const __m256i shifts = _mm256_or_si256(Equal32(_mm256_andnot_si256(Splat32(1), v0), kShiftOut),
                                           Equal32(_mm256_andnot_si256(Splat32(1), v1), kShiftOut));
    if (_mm256_movemask_epi8(shifts) != 0) break;
    WindowBits b;
    b.esc = Bits64(Equal32(v0, kEsc), Equal32(v1, kEsc));
    b.dollar = Bits64(Equal32(v0, 0x24), Equal32(v1, 0x24));
    b.paren = Bits64(Equal32(v0, 0x28), Equal32(v1, 0x28));
    b.third = Bits64(Equal32(_mm256_or_si256(v0, Splat32(0x0A)), 0x4A),
                     Equal32(_mm256_or_si256(v1, Splat32(0x0A)), 0x4A));
    b.low = Bits64(_mm256_cmpeq_epi8(_mm256_min_epu8(v0, Splat32(0x20)), v0),
                   _mm256_cmpeq_epi8(_mm256_min_epu8(v1, Splat32(0x20)), v1));
    WindowForm f;
    if (!ReadWindowForm(b, two, f)) break;
    if (kPlain && plain) {
      const std::uint64_t single = Bits64(PlainSingle32(v0), PlainSingle32(v1));
      const std::uint64_t above = Bits64(AtLeast32<0x7F>(v0), AtLeast32<0x7F>(v1));
      plain = f.plain(single, above);
    }
    if (kWrite) {
      const std::uint64_t trails = f.trails(), keep = f.kept();
      // The byte before each: the lanes' last bytes come over from the lane
      // below, or from the vector before.
      const __m256i prev0 =
          _mm256_alignr_epi8(v0, _mm256_permute2x128_si256(_mm256_setzero_si256(), v0, 0x21), 15);
      const __m256i prev1 = _mm256_alignr_epi8(v1, _mm256_permute2x128_si256(v0, v1, 0x21), 15);
      const __m256i c0 = SjisPairsAt32(v0, prev0, static_cast<std::uint32_t>(f.leads),
                                       static_cast<std::uint32_t>(trails));
      const __m256i c1 = SjisPairsAt32(v1, prev1, static_cast<std::uint32_t>(f.leads >> 32),
                                       static_cast<std::uint32_t>(trails >> 32));
      PackKept(_mm256_castsi256_si128(c0), static_cast<unsigned>(keep) & 0xFFFF, out);
      PackKept(_mm256_extracti128_si256(c0, 1), static_cast<unsigned>(keep >> 16) & 0xFFFF, out);
      PackKept(_mm256_castsi256_si128(c1), static_cast<unsigned>(keep >> 32) & 0xFFFF, out);
      PackKept(_mm256_extracti128_si256(c1, 1), static_cast<unsigned>(keep >> 48) & 0xFFFF, out);
    }
    two = f.endsInTwo();
    i += f.w;
  }
  EndWindows(state, two, plain, out, output);
  return i;
}
#endif
#endif
#endif

// Room for the rest of JisToEuc's result from input position i on, when a run
// of `kana` bytes that may each write one byte more (half-width katakana,
// supplementary pairs) starts there.
std::uint8_t* MakeRoom(std::string& result, std::uint8_t* out, std::size_t n, std::size_t i,
                       std::size_t kana) {
  const auto used = static_cast<std::size_t>(out - reinterpret_cast<std::uint8_t*>(result.data()));
  const std::size_t needed = used + (n - i) + kana;
  if (needed > result.size()) result.resize(std::max(needed, result.size() + result.size() / 2));
  return reinterpret_cast<std::uint8_t*>(result.data()) + used;
}

}  // namespace

std::string JisToEuc(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  // A kana writes two bytes for one and a supplementary pair three for two;
  // MakeRoom grows the result when one comes.
  std::string result(n, '\0');
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(result.data());

  State state;
  std::size_t i = 0;
  while (i < n) {
#if defined(YOMIKU_JCONVERT_SSE2)
    i = JisBlocks<false>(s, n, i, n, out, state);
    if (i >= n) break;
#endif
    // One run of the mode, then the control byte that ends it.
    switch (state.mode()) {
      case Mode::TwoByte: {
        // Byte by byte: ESC, SO and SI end the run wherever they stand.
        const std::size_t end = FindControl(s, n, i);
        out = SetEucBits(s, i, end, out);
        i = end;
        break;
      }
      case Mode::Supplementary: {
        // A pair of bytes 0x21-0x7E after 0x8F; any other byte as it is.
        const std::size_t end = FindControl(s, n, i);
        out = MakeRoom(result, out, n, i, end - i);
        while (i < end) {
          if (i + 1 < end && InPairRange(s[i]) && InPairRange(s[i + 1])) {
            *out++ = 0x8F;
            *out++ = static_cast<std::uint8_t>(s[i] | 0x80);
            *out++ = static_cast<std::uint8_t>(s[i + 1] | 0x80);
            i += 2;
          } else {
            *out++ = s[i++];
          }
        }
        break;
      }
      case Mode::Kana: {
        const std::size_t end = FindControl(s, n, i);
        out = MakeRoom(result, out, n, i, end - i);
        for (; i < end; ++i) {
          if (IsKanaByte(s[i])) *out++ = 0x8E;
          *out++ = IsKanaByte(s[i]) ? static_cast<std::uint8_t>(s[i] | 0x80) : s[i];
        }
        break;
      }
      case Mode::OneByte: {
        const std::size_t end = FindControl(s, n, i);
        std::memcpy(out, s + i, end - i);
        out += end - i;
        i = end;
        break;
      }
    }
    if (i >= n) break;
    i = ReadControl(s, n, i, state);
  }
  result.resize(static_cast<std::size_t>(out - reinterpret_cast<std::uint8_t*>(result.data())));
  return result;
}

namespace {

// JisToSjis from i, in the given state, up to end or a little past it (a
// window, a pair or an escape sequence that starts before end is read whole)
// at out, which never gets ahead of the input, and needs 16 bytes of room
// past what it keeps. kWrite false only walks; kPlain keeps state.plain (a
// walk's always does). Returns the next position; beyond n when a sequence
// that the text's end cuts was read.
template <bool kWrite = true, bool kPlain = !kWrite, bool kWindows = true>
std::size_t JisToSjisPart(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t end,
                          std::uint8_t*& output, State& state) {
  std::uint8_t* out = output;
  while (i < end && i < n) {
#if defined(YOMIKU_JCONVERT_SSE2)
    std::size_t general = end;
#if defined(YOMIKU_JIS_WINDOWS)
    if (kWindows && HasPlainWindows()) {
      const std::size_t from = i;
#if defined(YOMIKU_JIS_AVX2)
      i = HasAvx2Windows() ? PlainWindowsAvx2<kWrite, kPlain>(s, n, i, end, out, state)
                           : PlainWindows<kWrite, kPlain>(s, n, i, end, out, state);
#else
      i = PlainWindows<kWrite, kPlain>(s, n, i, end, out, state);
#endif
      if (i >= end || i >= n) break;
      state.stretch = i == from ? std::min<std::size_t>(state.stretch * 2, 16 * 1024) : 64;
      general = std::min(end, i + state.stretch);
    }
#endif
    state.byRuns = std::min(state.byRuns, i);
    i = JisBlocks<true, kWrite, kPlain>(s, n, i, general, out, state);
    if (i >= end || i >= n) break;
    if (i + 80 <= n) continue;  // the general walk's stretch ended before the text's last bytes
#endif
    state.byRuns = std::min(state.byRuns, i);
    const std::size_t stop = std::min(n, end);
    switch (state.mode()) {
      case Mode::TwoByte:
      case Mode::Supplementary:
        // ESC, SO and SI in the place of a first byte end the run.
        while (i < stop && !IsControl(s[i])) {
          const std::size_t step = TwoByteStep(s, n, i, state);
          if (kWrite) WriteTwoByteStep(s, i, step, out);
          if (kPlain && state.plain) state.plain = PlainStep(s, i, step, state);
          out += kWrite ? 1 + (step == 2) : 0;
          i += step;
        }
        break;
      case Mode::Kana: {
        const std::size_t to = FindControl(s, stop, i);
        if (kPlain && state.plain) state.plain = PlainRun(s + i, to - i, Mode::Kana);
        if (kWrite) {
          for (; i < to; ++i) {
            *out++ = IsKanaByte(s[i]) ? static_cast<std::uint8_t>(s[i] | 0x80) : s[i];
          }
        }
        i = to;
        break;
      }
      case Mode::OneByte: {
        const std::size_t to = FindControl(s, stop, i);
        if (kPlain && state.plain) state.plain = PlainRun(s + i, to - i, Mode::OneByte);
        if (kWrite) {
          std::memcpy(out, s + i, to - i);
          out += to - i;
        }
        i = to;
        break;
      }
    }
    if (i >= stop) break;
    i = ReadControl(s, n, i, state);
  }
  output = out;
  return i;
}

constexpr bool IsFresh(const State& state) {
  return state.designated == Mode::OneByte && !state.shifted;
}

}  // namespace

std::string JisToSjis(std::string_view text) {
  bool replaced = false;
  return JisToSjis(text, replaced);
}

std::string JisToSjis(std::string_view text, bool& replaced) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  // Control bytes write nothing, a pair two bytes for two and every other
  // byte one for one.
  std::string result(n + 1, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;
  State state;
  JisToSjisPart(s, n, 0, n, out, state);
  result.resize(static_cast<std::size_t>(out - begin));
  replaced = state.replaced;
  return result;
}

// A part at a time into a buffer that stays in the processor's cache, then
// copied over the text, which the converted text never overtakes; the byte a
// last byte's pair writes past the text, in the last part, goes to past.
std::size_t JisToSjisInPlace(char* text, std::size_t size, char& past) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text);
  constexpr std::size_t kPart = 16 * 1024;
  // A part may run past its end by a window, a pair and a sequence, and a
  // run stores 16 bytes at a time.
  std::uint8_t buffer[kPart + 256];
  State state;
  std::size_t at = 0, i = 0;
  while (i < size) {
    std::uint8_t* out = buffer;
    i = JisToSjisPart(s, size, i, std::min(size, i + kPart), out, state);
    const auto length = static_cast<std::size_t>(out - buffer);
    const std::size_t inText = std::min(length, size - at);
    std::memcpy(text + at, buffer, inText);
    if (inText < length) past = static_cast<char>(buffer[inText]);
    at += length;
  }
  return at;
}

std::string JisToSjisInPlace(std::string&& text) {
  std::string owned = std::move(text);
  const std::size_t size = owned.size();
  char past = 0;
  const std::size_t length = JisToSjisInPlace(owned.data(), size, past);
  owned.resize(std::min(length, size));
  if (length > size) owned.push_back(past);
  return owned;
}

bool JisEndsInOneByteMode(std::string_view text, bool* plain, bool* replaced) {
  std::uint8_t* none = nullptr;
  State state;
  const std::size_t end =
      JisToSjisPart<false>(detail::Bytes(text), text.size(), 0, text.size(), none, state);
  if (plain) *plain = state.plain;
  if (replaced) *replaced = state.replaced;
  return end == text.size() && IsFresh(state);
}

namespace {

// The bits 0x80 of the bytes, or-ed together in eight places: zero when no
// byte is 0x80 or above.
std::uint64_t HighBits(const std::uint8_t* s, std::size_t n) {
  std::uint64_t high = 0;
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) high |= detail::Load64(s + k);
  for (; k < n; ++k) high |= s[k];
  return high & detail::kHighs;
}

template <bool kWindows>
JisPieces PiecesOf(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  // A part at a time into a buffer that stays in the processor's cache (see
  // JisToSjisInPlace), then into the pieces, filled one after the other.
  constexpr std::size_t kPart = 16 * 1024;
  std::uint8_t buffer[kPart + 256];
  JisPieces result;
  State state;
  std::size_t i = 0, used = JisPieces::kPiece;  // of the last piece
  std::uint64_t high = 0;                       // the bytes read so far, or-ed together
  while (i < n) {
    std::uint8_t* out = buffer;
    const std::size_t partFrom = i;
    i = JisToSjisPart<true, true, kWindows>(s, n, i, std::min(n, i + kPart), out, state);
    // While the part's bytes are in the cache.
    high |= HighBits(s + partFrom, std::min(i, n) - partFrom);
    const std::uint8_t* from = buffer;
    while (from < out) {
      if (used == JisPieces::kPiece) {
        result.pieces.emplace_back(new char[JisPieces::kPiece]);
        used = 0;
      }
      const std::size_t take =
          std::min(static_cast<std::size_t>(out - from), JisPieces::kPiece - used);
      std::memcpy(result.pieces.back().get() + used, from, take);
      from += take;
      used += take;
      result.size += take;
    }
  }
  result.endsInOneByteMode = i == n && IsFresh(state);
  result.plain = state.plain;
  result.replaced = state.replaced;
  result.firstByRuns = std::min(state.byRuns, n);
  result.sevenBit = high == 0;
  return result;
}

}  // namespace

JisPieces JisToSjisPieces(std::string_view text) {
  return PiecesOf<true>(text);
}

JisPieces JisToSjisPiecesByRuns(std::string_view text) {
  return PiecesOf<false>(text);
}

void JisPieces::copyTo(char* out) const {
  std::size_t left = size;
  for (const std::unique_ptr<char[]>& piece : pieces) {
    const std::size_t take = std::min(left, kPiece);
    std::memcpy(out, piece.get(), take);
    out += take;
    left -= take;
  }
}

}  // namespace yomiku::jconvert
