#include "dictionary/unicode_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "jconvert/jconvert.h"
#include "jconvert/unicode.h"
#include "platform/large_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace yomiku::dictionary {
namespace {

namespace jc = yomiku::jconvert;

using Bytes = const std::uint8_t*;

Bytes BytesOf(std::string_view text) {
  return reinterpret_cast<Bytes>(text.data());
}

constexpr bool IsCont(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Copies the run of ASCII bytes that begins at from (whose first byte is
// ASCII) and returns its length: sixteen bytes are stored at once where the
// text has them, so to needs sixteen bytes of room, and the length counts
// only the ASCII among them.
inline std::size_t CopyAsciiRun(Bytes from, std::size_t left, std::uint8_t* to) {
#if defined(__SSE2__)
  if (left >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(v));
    return mask == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(mask));
  }
#else
  (void)left;
#endif
  *to = *from;
  return 1;
}

// The seven doubly mapped codes, all in lead byte 0x81, by trail byte.
constexpr std::array<std::int8_t, 256> kDoubleIndex = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  const std::uint8_t trails[] = {0x5C, 0x60, 0x61, 0x7C, 0x91, 0x92, 0xCA};
  for (std::int8_t k = 0; k < 7; ++k) t[trails[k]] = k;
  return t;
}();

int DoubleIndex(std::uint16_t code) {
  return (code >> 8) == 0x81 ? kDoubleIndex.data()[code & 0xFF] : -1;
}

// Decodes the well-formed sequence at s[i]; returns its length, 0 when the
// bytes there are not one.
std::size_t DecodeUtf8(Bytes s, std::size_t n, std::size_t i, char32_t& c) {
  const std::uint8_t b = s[i];
  if (b >= 0xC2 && b <= 0xDF) {
    if (i + 1 >= n || !IsCont(s[i + 1])) return 0;
    c = static_cast<char32_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F));
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    if (i + 2 >= n || !IsCont(s[i + 1]) || !IsCont(s[i + 2])) return 0;
    if ((b == 0xE0 && s[i + 1] < 0xA0) || (b == 0xED && s[i + 1] > 0x9F)) return 0;
    c = static_cast<char32_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (i + 3 >= n || !IsCont(s[i + 1]) || !IsCont(s[i + 2]) || !IsCont(s[i + 3])) return 0;
    if ((b == 0xF0 && s[i + 1] < 0x90) || (b == 0xF4 && s[i + 1] > 0x8F)) return 0;
    c = static_cast<char32_t>((b & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 |
                              (s[i + 3] & 0x3F));
    return 4;
  }
  return 0;
}

// Length of the run of bytes below 0x80 at s[i].
std::size_t AsciiRun(Bytes s, std::size_t n, std::size_t i) {
  const std::size_t start = i;
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))));
    if (mask != 0) return i - start + static_cast<unsigned>(std::countr_zero(mask));
    i += 16;
  }
#endif
  while (i < n && s[i] < 0x80) ++i;
  return i - start;
}

void PutCode(std::string& out, std::size_t& at, std::uint16_t code) {
  if (code < 0x100) {
    out[at++] = static_cast<char>(code);
  } else {
    out[at++] = static_cast<char>(code >> 8);
    out[at++] = static_cast<char>(code & 0xFF);
  }
}

// The codes of the user-defined area that the file's own characters take
// (U+E000-U+E757), kept from being given out.
void ReserveOwnCodes(std::string_view utf8, CharTable& table) {
  const Bytes s = BytesOf(utf8);
  const std::size_t n = utf8.size();
  const void* hit = std::memchr(s, 0xEE, n);
  while (hit != nullptr) {
    const std::size_t i = static_cast<std::size_t>(static_cast<Bytes>(hit) - s);
    char32_t c = 0;
    if (DecodeUtf8(s, n, i, c) == 3) {
      const std::uint16_t code = jc::UnicodeToSjisCode(c);
      if (code != 0) table.reserve(code);
    }
    hit = i + 1 < n ? std::memchr(s + i + 1, 0xEE, n - i - 1) : nullptr;
  }
}

// Gives the characters of a load their codes, counting past the end of the
// free codes so that the message can say how many the file needs.
class Assigner {
 public:
  explicit Assigner(CharTable& table) : table_(table) {}

  std::uint16_t codeFor(char32_t c) {
    if (const auto code = table_.codeOf(c)) return *code;
    if (overflow_.empty()) {
      if (const auto code = table_.assign(c)) {
        ++assigned_;
        return *code;
      }
    }
    overflow_.insert(c);
    return 0x3F;  // never kept: the load throws at its end
  }

  void finish() const {
    if (!overflow_.empty()) throw CharTableFull(assigned_ + overflow_.size(), assigned_);
  }

 private:
  CharTable& table_;
  std::size_t assigned_ = 0;
  std::unordered_set<char32_t> overflow_;
};

// The state of one UTF-8 load: which form of each doubly mapped code the file
// used first, and the codes given out so far.
class Utf8Load {
 public:
  Utf8Load(std::string_view utf8, CharTable& table)
      : utf8_(utf8), table_(table), assigner_(table) {}
  // For a text converted already but for the characters of `deferred` (all
  // that the table or the doubly mapped codes decide, in the text's order),
  // which stand in for it when the user-defined codes are kept.
  Utf8Load(const std::vector<DeferredCharacter>& deferred, CharTable& table)
      : table_(table), assigner_(table), deferred_(&deferred) {}

  // The code of c met at position at of the text, when its table entry is 0,
  // a user-defined code or above, or a doubly mapped code.
  std::uint16_t special(char32_t c, std::uint16_t code, std::size_t at) {
    if (code != 0) {
      const int d = DoubleIndex(code);
      if (d >= 0) {
        const std::uint8_t form = c == jc::SjisCodeToUnicode(code) ? 1 : 2;
        std::uint8_t& first = doubleForm_[static_cast<std::size_t>(d)];
        if (first == 0) {
          first = form;
          if (form == 2) table_.setCharacter(code, c);
        }
        if (first == form) return code;
      } else {
        // A code the file may use itself, or one the table gave out already.
        const char32_t taken = table_.characterOf(code);
        if (taken == 0) {
          table_.reserve(code);
          return code;
        }
        if (taken == c) return code;
      }
    }
    reserveOnce(at);
    return assigner_.codeFor(c);
  }

  // The code of the well-formed sequence of c at position at.
  std::uint16_t codeOf(char32_t c, std::size_t at) {
    const std::uint16_t code = c < 0x10000 ? jc::detail::kUnicodeToSjis.data()[c] : 0;
    if (code == 0 || code >= 0xF040 || DoubleIndex(code) >= 0) return special(c, code, at);
    return code;
  }
  // The same, for the fast loop, which tells where the code goes.
  std::uint16_t codeOf(char32_t c, std::size_t at, std::size_t) { return codeOf(c, at); }

  // The code of the byte at position at, which begins no well-formed sequence.
  std::uint16_t strayCode(std::uint8_t b, std::size_t at) {
    reserveOnce(at);
    return assigner_.codeFor(CharTable::kRawTag | b);
  }

  void finish() const { assigner_.finish(); }

 private:
  // Before the first code is given out, the codes of the user-defined area
  // that the file's own characters take are kept from it. Those before `at`
  // were kept as they were met (special), so only the rest of the text is
  // searched: the part before may already hold the converted text.
  void reserveOnce(std::size_t at) {
    if (reserved_) return;
    reserved_ = true;
    if (deferred_ == nullptr) {
      ReserveOwnCodes(utf8_.substr(at), table_);
      return;
    }
    // Every character of the user-defined area is deferred.
    for (const DeferredCharacter& d : *deferred_) {
      if (d.at < at || d.c < 0xE000 || d.c > 0xEFFF) continue;
      if (const std::uint16_t code = jc::UnicodeToSjisCode(d.c)) table_.reserve(code);
    }
  }

  std::string_view utf8_;
  CharTable& table_;
  Assigner assigner_;
  const std::vector<DeferredCharacter>* deferred_ = nullptr;
  bool reserved_ = false;
  // Per doubly mapped code: 0 not met yet, 1 nkf's form, 2 the Windows form.
  std::array<std::uint8_t, 7> doubleForm_{};
};

// The model of the UTF-8 conversion, one character at a time, for any bytes:
// converts [i, end) (a sequence that starts before end is read whole) at
// out[at], making room as it goes; returns the next i.
std::size_t Utf8ToSjisModelPart(Utf8Load& load, Bytes s, std::size_t n, std::size_t i,
                                std::size_t end, std::string& out, std::size_t& at) {
  // Room for the part, a character that starts before end read whole, and
  // the slack of a block store; a stray byte makes room for its second.
  if (out.size() < at + (end - i) + 16 + 4) out.resize(at + (end - i) + 16 + 4);
  auto* o = reinterpret_cast<std::uint8_t*>(out.data());
  // Raw pointers: the bounds checks of the library's assertions build cost
  // more than the conversion in the inner loop.
  const std::uint16_t* const encode = jc::detail::kUnicodeToSjis.data();
  while (i < end) {
    const std::uint8_t b = s[i];
    if (b < 0x80) {
      const std::size_t run = CopyAsciiRun(s + i, n - i, o + at);
      at += run;
      i += run;
      continue;
    }
    char32_t c;
    std::size_t length;
    if (b >= 0xE1 && b <= 0xEC && i + 2 < n && IsCont(s[i + 1]) && IsCont(s[i + 2])) {
      // Most of Japanese: three bytes with no overlong or surrogate form.
      c = static_cast<char32_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
      length = 3;
    } else {
      length = DecodeUtf8(s, n, i, c);
      if (length == 0) {
        out.resize(out.size() + 1);
        o = reinterpret_cast<std::uint8_t*>(out.data());
        const std::uint16_t code = load.strayCode(b, i);
        o[at++] = static_cast<std::uint8_t>(code >> 8);
        o[at++] = static_cast<std::uint8_t>(code);
        ++i;
        continue;
      }
    }
    std::uint16_t code = c < 0x10000 ? encode[c] : 0;
    if (code == 0 || code >= 0xF040 || DoubleIndex(code) >= 0) code = load.special(c, code, i);
    if (code < 0x100) {
      o[at++] = static_cast<std::uint8_t>(code);
    } else {
      o[at] = static_cast<std::uint8_t>(code >> 8);
      o[at + 1] = static_cast<std::uint8_t>(code);
      at += 2;
    }
    i += length;
  }
  return i;
}

#if defined(__SSE2__)
// 0xFF in the bytes lo-hi, compared without sign.
template <std::uint8_t lo, std::uint8_t hi>
inline __m128i BytesIn(__m128i v) {
  return _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(lo))),
                                     _mm_set1_epi8(static_cast<char>(hi))),
                        v);
}
#endif

// kUnicodeToSjis for the fast loop, with the code's bytes in the order they
// are stored (the first in the low byte, so that a two-byte code is above
// 0xFF and a one-byte code below): the character itself below 0x80, and
// kSpecial for a character the table or the doubly mapped codes decide.
constexpr std::uint16_t kSpecial = 0xFFFF;  // no code has the second byte FF

const std::uint16_t* PlainCodes() {
  static const std::vector<std::uint16_t> codes = [] {
    std::vector<std::uint16_t> t(0x10000);
    for (std::size_t c = 0; c < t.size(); ++c) {
      const std::uint16_t code = jc::detail::kUnicodeToSjis[c];
      if (c < 0x80) {
        t[c] = static_cast<std::uint16_t>(c);
      } else if (code == 0 || code >= 0xF040 || DoubleIndex(code) >= 0) {
        t[c] = kSpecial;
      } else {
        t[c] = code <= 0xFF ? code : static_cast<std::uint16_t>(code >> 8 | (code & 0xFF) << 8);
      }
    }
    return t;
  }();
  return codes.data();
}

// Writes the one or two bytes of code at o[at]. Only the bytes kept are
// written, so that a conversion in place never writes past the character it
// has read: the second store lands on the first byte again for a one-byte
// code.
inline void PutCodeAt(std::uint8_t* o, std::size_t& at, std::uint32_t code) {
  const std::size_t two = code > 0xFF ? 1 : 0;
  o[at] = static_cast<std::uint8_t>(code >> (8 * two));
  o[at + two] = static_cast<std::uint8_t>(code);
  at += 1 + two;
}

#if defined(__SSE2__)
// What the fast UTF-8 loop needs to know of a 64-byte window, bit k for byte
// k: bytes above 0x7F, continuation bytes, first bytes of three-byte sequences, of the others
// (0xC0-0xDF, 0xF0-0xFF), and E0 and ED, whose second byte has a narrower
// range.
struct WindowMasks {
  std::uint64_t high, cont, lead3, other, edge;
};

inline std::uint64_t Mask16(__m128i v) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
}

void AnalyseWindowSse2(Bytes w, WindowMasks& m) {
  m = {};
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * k));
    const __m128i isLead3 = BytesIn<0xE0, 0xEF>(x);
    m.high |= Mask16(x) << (16 * k);
    m.cont |= Mask16(_mm_cmplt_epi8(x, _mm_set1_epi8(-64))) << (16 * k);  // 0x80-0xBF
    m.lead3 |= Mask16(isLead3) << (16 * k);
    m.other |= Mask16(_mm_andnot_si128(isLead3, BytesIn<0xC0, 0xFF>(x))) << (16 * k);
    m.edge |= Mask16(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xE0))),
                                  _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xED)))))
              << (16 * k);
  }
}

// The character at each of the window's 64 positions as if a three-byte
// sequence began there, or the byte itself where it is ASCII (reads two bytes
// past the window).
void WindowPointsSse2(Bytes w, std::uint16_t* point) {
  const auto load = [](Bytes p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i x = load(w + 16 * k);
    const __m128i x1 = _mm_and_si128(load(w + 16 * k + 1), _mm_set1_epi8(0x3F));
    const __m128i x2 = _mm_and_si128(load(w + 16 * k + 2), _mm_set1_epi8(0x3F));
    const __m128i x0 = _mm_and_si128(x, _mm_set1_epi8(0x0F));
    const __m128i ascii = _mm_cmpgt_epi8(x, _mm_set1_epi8(-1));
    for (int h = 0; h < 2; ++h) {
      const auto widen = [&](__m128i y) {
        return h == 0 ? _mm_unpacklo_epi8(y, zero) : _mm_unpackhi_epi8(y, zero);
      };
      const __m128i three = _mm_or_si128(
          _mm_or_si128(_mm_slli_epi16(widen(x0), 12), _mm_slli_epi16(widen(x1), 6)), widen(x2));
      const __m128i isAscii =
          h == 0 ? _mm_unpacklo_epi8(ascii, ascii) : _mm_unpackhi_epi8(ascii, ascii);
      const __m128i c =
          _mm_or_si128(_mm_and_si128(isAscii, widen(x)), _mm_andnot_si128(isAscii, three));
      _mm_store_si128(reinterpret_cast<__m128i*>(point + 16 * k + 8 * h), c);
    }
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same with AVX2, where the processor has it: 32 bytes a step, and the
// bytes widened to 16 bits as they are loaded.
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::target("avx2")]] inline std::uint64_t Bits32(__m256i v) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
}

[[gnu::target("avx2")]] inline __m256i Widen(Bytes p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

[[gnu::target("avx2")]] void AnalyseWindowAvx2(Bytes w, WindowMasks& m) {
  m = {};
  for (int k = 0; k < 2; ++k) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32 * k));
    const __m256i isLead3 = _mm256_cmpeq_epi8(_mm256_and_si256(x, _mm256_set1_epi8(-16)),
                                              _mm256_set1_epi8(static_cast<char>(0xE0)));
    const __m256i atLeastC0 = _mm256_cmpgt_epi8(x, _mm256_set1_epi8(-65));  // 0xC0-0xFF, 0-0x7F
    const __m256i high = _mm256_cmpgt_epi8(_mm256_setzero_si256(), x);
    m.high |= Bits32(x) << (32 * k);
    m.cont |= Bits32(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), x)) << (32 * k);
    m.lead3 |= Bits32(isLead3) << (32 * k);
    m.other |= Bits32(_mm256_andnot_si256(isLead3, _mm256_and_si256(atLeastC0, high))) << (32 * k);
    m.edge |=
        Bits32(_mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(0xE0))),
                               _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(0xED)))))
        << (32 * k);
  }
}

[[gnu::target("avx2")]] void WindowPointsAvx2(Bytes w, std::uint16_t* point) {
  for (int k = 0; k < 4; ++k) {
    const __m256i x = Widen(w + 16 * k);
    const __m256i x1 = _mm256_and_si256(Widen(w + 16 * k + 1), _mm256_set1_epi16(0x3F));
    const __m256i x2 = _mm256_and_si256(Widen(w + 16 * k + 2), _mm256_set1_epi16(0x3F));
    const __m256i three =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(x, 12), _mm256_slli_epi16(x1, 6)), x2);
    const __m256i ascii = _mm256_cmpgt_epi16(_mm256_set1_epi16(0x80), x);
    _mm256_store_si256(reinterpret_cast<__m256i*>(point + 16 * k),
                       _mm256_blendv_epi8(three, x, ascii));
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
bool HasBmi() {
  static const bool has = __builtin_cpu_supports("bmi");
  return has;
}
#else
constexpr auto AnalyseWindowAvx2 = AnalyseWindowSse2;
constexpr auto WindowPointsAvx2 = WindowPointsSse2;
bool HasAvx2() {
  return false;
}
bool HasBmi() {
  return false;
}
#endif

// Where a window's loop stopped: the characters left (the first of them the
// one that stopped it) and how far the text is written.
struct WindowStop {
  std::uint64_t starts;
  std::size_t at;
};

// The characters of a window (starts: their first bytes; point: the
// character at each position) at o[at], each one table load and one two-byte
// store (a one-byte code stores a byte more, which the next character
// overwrites), until one needs the table. A function of its own, with few
// values live, so that the compiler keeps them all in registers.
[[gnu::always_inline]] inline WindowStop Utf8WindowLoop(const std::uint16_t* point,
                                                        std::uint64_t starts,
                                                        const std::uint16_t* plain, std::uint8_t* o,
                                                        std::size_t at) {
  while (starts != 0) {
    const unsigned k = static_cast<unsigned>(std::countr_zero(starts));
    const std::uint16_t code = plain[point[k]];
    if (code == kSpecial) [[unlikely]]
      break;
    std::memcpy(o + at, &code, 2);
    // One byte more for a code above 0xFF, by arithmetic: a branch here
    // would be mispredicted at every change between ASCII and kana.
    at += 1 + ((std::uint32_t{code} + 0xFF00) >> 16);
    starts &= starts - 1;
  }
  return {starts, at};
}

// The loop compiled once as it is and once for processors with BMI1 (all with
// AVX2), whose one-instruction blsr halves the chain from one character's
// first byte to the next.
[[gnu::noinline]] WindowStop Utf8WindowToSjisPlain(const std::uint16_t* point, std::uint64_t starts,
                                                   const std::uint16_t* plain, std::uint8_t* o,
                                                   std::size_t at) {
  return Utf8WindowLoop(point, starts, plain, o, at);
}
#if defined(__GNUC__) && defined(__x86_64__)
[[gnu::noinline, gnu::target("bmi")]] WindowStop Utf8WindowToSjisBmi(const std::uint16_t* point,
                                                                     std::uint64_t starts,
                                                                     const std::uint16_t* plain,
                                                                     std::uint8_t* o,
                                                                     std::size_t at) {
  return Utf8WindowLoop(point, starts, plain, o, at);
}
#else
constexpr auto Utf8WindowToSjisBmi = Utf8WindowToSjisPlain;
#endif
#endif  // __SSE2__

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
// 0xFF in the first bytes of three-byte sequences.
[[gnu::target("avx2")]] inline __m256i Lead3Of(__m256i x) {
  return _mm256_cmpeq_epi8(_mm256_and_si256(x, _mm256_set1_epi8(-16)),
                           _mm256_set1_epi8(static_cast<char>(0xE0)));
}

// 0xFF in the bytes 0xC0-0xFF that begin no three-byte sequence (lead3: those
// that do), and in E0 and ED, whose second byte has a narrower range: what the
// SSE2 loop converts.
[[gnu::target("avx2")]] inline __m256i OtherOf(__m256i x, __m256i lead3) {
  const __m256i atLeastC0 = _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(-65)),
                                             _mm256_cmpgt_epi8(_mm256_setzero_si256(), x));
  return _mm256_or_si256(
      _mm256_andnot_si256(lead3, atLeastC0),
      _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(0xE0))),
                      _mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(0xED)))));
}

// Where Utf8WindowsAvx2 stopped, and why.
struct WindowsRun {
  enum Stop { kEnd, kSpecial, kOther } stop;
  std::size_t i, at;
  std::uint64_t starts;  // kSpecial: the characters left, the first the one that stopped
  std::size_t next;      // kSpecial: where the next window begins
};

// The windows of ASCII and three-byte sequences from i on, as the SSE2 loop of
// Utf8ToSjisFastPart converts them, in one function compiled for AVX2 and
// BMI1: 32 bytes a step, and nothing passed through memory from one window
// to the next. Stops at the end of the part or the text (kEnd), at a
// character the table decides (kSpecial, its window's characters in point),
// and before a window of another kind (kOther), which the caller converts.
[[gnu::target("avx2,bmi")]] WindowsRun Utf8WindowsAvx2(Bytes s, std::size_t n, std::size_t i,
                                                       std::size_t end, const std::uint16_t* plain,
                                                       std::uint8_t* o, std::size_t at,
                                                       bool aliased, std::uint16_t* point) {
  while (i < end && i + 64 + 3 <= n) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
    const std::uint64_t high = Bits32(x0) | Bits32(x1) << 32;
    if (high == 0 && i + 64 <= end) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + at), x0);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + at + 32), x1);
      at += 64;
      i += 64;
      continue;
    }
    const __m256i l0 = Lead3Of(x0), l1 = Lead3Of(x1);
    const __m256i below = _mm256_set1_epi8(-64);  // 0x80-0xBF are below it, signed
    const std::uint64_t cont =
        Bits32(_mm256_cmpgt_epi8(below, x0)) | Bits32(_mm256_cmpgt_epi8(below, x1)) << 32;
    const std::uint64_t lead3 = Bits32(l0) | Bits32(l1) << 32;
    const std::uint64_t inSpan =
        end - i < 64 ? (std::uint64_t{1} << (end - i)) - 1 : ~std::uint64_t{0};
    const std::uint64_t other = (Bits32(OtherOf(x0, l0)) | Bits32(OtherOf(x1, l1)) << 32) & inSpan;
    std::uint64_t starts = ~cont & inSpan;
    if (other != 0 || starts == 0 || (aliased && at == i)) return {WindowsRun::kOther, i, at, 0, 0};
    const std::size_t last = i + 63 - static_cast<std::size_t>(std::countl_zero(starts));
    const std::size_t next = last + (s[last] >= 0xE0 ? 3 : 1);
    if ((((lead3 << 1 | lead3 << 2) ^ cont) & inSpan) != 0 || next > n ||
        (next == last + 3 && (!IsCont(s[last + 1]) || !IsCont(s[last + 2])))) {
      return {WindowsRun::kOther, i, at, 0, 0};
    }
    for (int k = 0; k < 4; ++k) {
      const __m256i x = Widen(s + i + 16 * k);
      const __m256i y1 = _mm256_and_si256(Widen(s + i + 16 * k + 1), _mm256_set1_epi16(0x3F));
      const __m256i y2 = _mm256_and_si256(Widen(s + i + 16 * k + 2), _mm256_set1_epi16(0x3F));
      const __m256i three =
          _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(x, 12), _mm256_slli_epi16(y1, 6)), y2);
      const __m256i ascii = _mm256_cmpgt_epi16(_mm256_set1_epi16(0x80), x);
      _mm256_store_si256(reinterpret_cast<__m256i*>(point + 16 * k),
                         _mm256_blendv_epi8(three, x, ascii));
    }
    const WindowStop stop = Utf8WindowLoop(point, starts, plain, o, at);
    at = stop.at;
    if (stop.starts != 0) return {WindowsRun::kSpecial, i, at, stop.starts, next};
    i = next;
  }
  return {WindowsRun::kEnd, i, at, 0, 0};
}
#endif

// The fast conversion of well-formed UTF-8 [i, end), end a character
// boundary, at o[at]; every character writes no more bytes than it has, so o
// may be s itself (aliased, with at <= i). Sixty-four bytes at a time: a
// window of ASCII is copied. In a window of ASCII and three-byte sequences
// (most of Japanese) every position's character is computed at once, and
// then each character found from the bytes that are no continuation bytes is
// one table load and one two-byte store (a one-byte code stores a byte more,
// which the next character overwrites). Any other window goes a character at
// a time, writing only the bytes it keeps. A character of the table or beyond
// the BMP leaves the loop for Utf8Load. Each window is checked to be
// well-formed before anything of it is written; returns the next i: end, or
// where the text turns out not to be well-formed.
template <typename Load>
std::size_t Utf8ToSjisFastPart(Load& load, Bytes s, std::size_t n, std::size_t i, std::size_t end,
                               std::uint8_t* o, std::size_t& atRef, bool aliased) {
  const std::uint16_t* const plain = PlainCodes();
  std::size_t at = atRef;
#if defined(__SSE2__)
  const auto load16 = [](Bytes p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const auto analyse = HasAvx2() ? AnalyseWindowAvx2 : AnalyseWindowSse2;
  const auto points = HasAvx2() ? WindowPointsAvx2 : WindowPointsSse2;
  const auto windowLoop = HasBmi() ? Utf8WindowToSjisBmi : Utf8WindowToSjisPlain;
  alignas(32) std::uint16_t point[64];
  // A window reads 64 bytes and the two after them.
  while (i < end && i + 64 + 3 <= n) {
#if defined(__GNUC__) && defined(__x86_64__)
    if (HasAvx2() && HasBmi()) {
      const WindowsRun run = Utf8WindowsAvx2(s, n, i, end, plain, o, at, aliased, point);
      i = run.i;
      at = run.at;
      if (run.stop == WindowsRun::kEnd) break;
      if (run.stop == WindowsRun::kSpecial) {
        std::uint64_t starts = run.starts;
        while (true) {
          // The character that stopped the loop, through the table.
          const unsigned k = static_cast<unsigned>(std::countr_zero(starts));
          PutCodeAt(o, at, load.codeOf(point[k], i + k, at));
          starts &= starts - 1;
          const WindowStop stop = windowLoop(point, starts, plain, o, at);
          at = stop.at;
          starts = stop.starts;
          if (starts == 0) break;
        }
        i = run.next;
        continue;
      }
    }
#endif
    WindowMasks m;
    analyse(s + i, m);
    if (m.high == 0 && i + 64 <= end) {
      auto* to = reinterpret_cast<__m128i*>(o + at);
      for (int k = 0; k < 4; ++k) _mm_storeu_si128(to + k, load16(s + i + 16 * k));
      at += 64;
      i += 64;
      continue;
    }
    const std::uint64_t cont = m.cont, other = m.other, lead3 = m.lead3, edge = m.edge;
    const std::uint64_t inSpan =
        end - i < 64 ? (std::uint64_t{1} << (end - i)) - 1 : ~std::uint64_t{0};
    std::uint64_t starts = ~cont & inSpan;
    if (starts == 0) break;  // not well-formed: the caller's model goes on from i
    // The next window begins after the last character, read before any of
    // this window's bytes is written over.
    const std::size_t last = i + 63 - static_cast<std::size_t>(std::countl_zero(starts));
    const std::uint8_t lastLead = s[last];
    const std::size_t next =
        last + 1 + (lastLead >= 0xC0) + (lastLead >= 0xE0) + (lastLead >= 0xF0);
    // Well-formed: in a window of ASCII and three-byte sequences, the
    // continuation bytes are the two after each first byte and no others, and
    // those of the last character are there; any other window is checked by
    // the validator.
    bool wellFormed;
    if ((other | (edge & lead3 & inSpan)) == 0) {
      wellFormed = (((lead3 << 1 | lead3 << 2) ^ cont) & inSpan) == 0 && next <= n;
      for (std::size_t k = last + 1; wellFormed && k < next; ++k) wellFormed = IsCont(s[k]);
    } else {
      wellFormed = next <= n && jc::IsValidUtf8(std::string_view(
                                    reinterpret_cast<const char*>(s + i), next - i));
    }
    if (!wellFormed) break;
    // A two-byte store may write one byte past the character: in place, only
    // once the text has shrunk.
    if (other == 0 && (!aliased || at < i)) {
      // The character at each position as if a three-byte sequence began
      // there, or the ASCII byte.
      points(s + i, point);
      while (true) {
        const WindowStop stop = windowLoop(point, starts, plain, o, at);
        at = stop.at;
        starts = stop.starts;
        if (starts == 0) break;
        // The character that stopped the loop, through the table.
        const unsigned k = static_cast<unsigned>(std::countr_zero(starts));
        PutCodeAt(o, at, load.codeOf(point[k], i + k, at));
        starts &= starts - 1;
      }
      i = next;
      continue;
    }
    while (starts != 0) {
      const std::size_t p = i + static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      // The four bytes at p, the first lowest.
      std::uint32_t w;
      std::memcpy(&w, s + p, 4);
      const std::uint32_t b0 = w & 0xFF;
      const std::uint32_t c2 = (w & 0x1F) << 6 | (w >> 8 & 0x3F);
      const std::uint32_t c3 = (w & 0x0F) << 12 | (w >> 2 & 0xFC0) | (w >> 16 & 0x3F);
      // Chosen by masks, not branches: ASCII and kana alternate at every
      // tab and line break.
      const std::uint32_t multi = 0u - (b0 >> 7);
      const std::uint32_t three = 0u - (b0 >> 7 & b0 >> 6 & b0 >> 5 & 1);
      const std::uint32_t ch = (b0 & ~multi) | (((c2 & ~three) | (c3 & three)) & multi);
      const std::uint32_t code = plain[ch];
      const std::size_t two = code > 0xFF ? 1 : 0;
      if ((b0 >= 0xF0) | (code == kSpecial)) [[unlikely]] {
        char32_t full = ch;
        if (b0 >= 0xF0) {
          full = (w & 0x07) << 18 | (w << 4 & 0x3F000) | (w >> 10 & 0xFC0) | (w >> 24 & 0x3F);
        }
        PutCodeAt(o, at, load.codeOf(full, p, at));
        continue;
      }
      o[at] = static_cast<std::uint8_t>(code);
      o[at + two] = static_cast<std::uint8_t>(code >> (8 * two));
      at += 1 + two;
    }
    i = next;
  }
#else
  (void)aliased;
  (void)plain;
#endif
  // The last bytes of the text, one character at a time.
  while (i < end) {
    char32_t c = s[i];
    std::size_t length = 1;
    if (c >= 0x80) {
      length = DecodeUtf8(s, n, i, c);
      if (length == 0) break;  // not well-formed: the caller's model goes on from i
    }
    PutCodeAt(o, at, c < 0x80 ? c : load.codeOf(c, i, at));
    i += length;
  }
  atRef = at;
  return i;
}

// The end of the part that begins at i: about kPart bytes on, moved to the
// next character boundary.
std::size_t PartEnd(Bytes s, std::size_t n, std::size_t i, std::size_t part) {
  std::size_t end = std::min(n, i + part);
  for (int k = 0; k < 3 && end < n && IsCont(s[end]); ++k) ++end;
  return end;
}

// Converts utf8 a part at a time: by the fast loop up to where a part turns
// out not to be well-formed, by the model from there to the part's end. In place (inPlace holds
// utf8) while the parts are well-formed, which never grow; at the first that is not, what is
// converted moves to a string of its own and the rest follows it there.
void Shorten(std::string& text, std::size_t size) {
  text.resize(size);
}
void Shorten(platform::TextBuffer& text, std::size_t size) {
  text.shrinkTo(size);
}

// Storage is what holds the text in place: a std::string, or the buffer a
// file was read into.
template <typename Storage>
Storage Utf8ToSjis(std::string_view utf8, CharTable& table, Storage* inPlace, bool fast) {
  const Bytes s = BytesOf(utf8);
  const std::size_t n = utf8.size();
  Utf8Load load(utf8, table);
  std::string own;
  bool inOwn = inPlace == nullptr;
  if (inOwn) own.reserve(n + 64);  // what well-formed text needs at most
  std::size_t at = 0;
  constexpr std::size_t kPart = 16 * 1024;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = PartEnd(s, n, i, kPart);
    if (fast) {
      if (inOwn && own.size() < at + (end - i) + 64) own.resize(at + (end - i) + 64);
      char* const out = inOwn ? own.data() : inPlace->data();
      const std::size_t stop =
          Utf8ToSjisFastPart(load, s, n, i, end, reinterpret_cast<std::uint8_t*>(out), at, !inOwn);
      if (stop == end) {
        i = end;
        continue;
      }
      i = stop;
    }
    if (!inOwn) {
      own.reserve(at + (n - i) + (n - i) / 4 + 64);
      own.assign(inPlace->data(), at);
      inOwn = true;
    }
    i = Utf8ToSjisModelPart(load, s, n, i, std::max(end, i + 1), own, at);
  }
  load.finish();
  if (!inOwn) {
    Shorten(*inPlace, at);
    return std::move(*inPlace);
  }
  own.resize(at);
  return Storage(std::move(own));
}

}  // namespace

std::string Utf8ToSjisText(std::string_view utf8, CharTable& table) {
  return Utf8ToSjis<std::string>(utf8, table, nullptr, true);
}

std::string Utf8ToSjisTextInPlace(std::string&& text, std::size_t skip, CharTable& table) {
  std::string owned = std::move(text);
  const std::string_view utf8 = std::string_view(owned).substr(std::min(skip, owned.size()));
  return Utf8ToSjis(utf8, table, &owned, true);
}

platform::TextBuffer Utf8ToSjisTextInPlace(platform::TextBuffer&& text, std::size_t skip,
                                           CharTable& table) {
  platform::TextBuffer owned = std::move(text);
  const std::string_view utf8 = owned.view().substr(std::min(skip, owned.size()));
  return Utf8ToSjis(utf8, table, &owned, true);
}

std::string Utf8ToSjisTextModel(std::string_view utf8, CharTable& table) {
  return Utf8ToSjis<std::string>(utf8, table, nullptr, false);
}

namespace {

// The load of a piece of text converted on its own: each character's own
// code, as Utf8Load gives it; a character that the table or the doubly
// mapped codes decide is written as two bytes and left, with its place, for
// GiveDeferredCodes.
class DeferringLoad {
 public:
  DeferringLoad(std::size_t offset, std::vector<DeferredCharacter>& deferred)
      : offset_(offset), deferred_(deferred) {}

  std::uint16_t codeOf(char32_t c, std::size_t at, std::size_t out) {
    const std::uint16_t code = c < 0x10000 ? jc::detail::kUnicodeToSjis.data()[c] : 0;
    if (code == 0 || code >= 0xF040 || DoubleIndex(code) >= 0) [[unlikely]] {
      deferred_.push_back({c, offset_ + at, out});
      return 0x8140;  // every code the table gives out has two bytes, as this
    }
    return code;
  }

 private:
  std::size_t offset_;
  std::vector<DeferredCharacter>& deferred_;
};

}  // namespace

std::size_t Utf8PieceToSjisInPlace(char* text, std::size_t size, std::size_t offset,
                                   std::vector<DeferredCharacter>& deferred) {
  auto* const s = reinterpret_cast<std::uint8_t*>(text);
  DeferringLoad load(offset, deferred);
  std::size_t at = 0;
  if (Utf8ToSjisFastPart(load, s, size, 0, size, s, at, true) != size) return kNoPosition;
  return at;
}

void GiveDeferredCodes(char* sjis, const std::vector<DeferredCharacter>& deferred,
                       CharTable& table) {
  if (deferred.empty()) return;
  Utf8Load load(deferred, table);
  for (const DeferredCharacter& d : deferred) {
    const std::uint16_t code = load.codeOf(d.c, d.at);
    sjis[d.out] = static_cast<char>(code >> 8);
    sjis[d.out + 1] = static_cast<char>(code & 0xFF);
  }
  load.finish();
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Shift_JIS converts to UTF-8 a part of this many bytes at a time, each part
// first making room for three bytes for each of its own.
constexpr std::size_t kSjisPart = 16 * 1024;

// Asks for the cache lines of the output that the next part's room will be
// made in, three bytes for each byte of a part past where the writing is: a
// std::string's room is cleared before it is written, and that clearing
// then finds the lines in the cache instead of waiting for memory. Called
// once a window, for two lines: a window of Japanese text writes about 96
// bytes (three for each two).
inline void PrefetchNextPartRoom(const std::uint8_t* o, std::size_t at) {
  // An address, not a pointer: past the last part it lies beyond the string.
  const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(o) + at + 3 * kSjisPart;
  __builtin_prefetch(reinterpret_cast<const void*>(ahead), 1);
  __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64), 1);
}

// The first bytes whose every character is three bytes long in UTF-8 (on a
// little-endian machine, where the packed table entry is stored as it is).
const std::array<bool, 256> kThreeByteLeads = [] {
  std::array<bool, 256> t{};
  if constexpr (std::endian::native != std::endian::little) return t;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    const int index = jc::detail::SjisLeadIndex(static_cast<std::uint8_t>(lead));
    if (index < 0) continue;
    bool all = true;
    for (unsigned k = 0; k < 192; ++k) {
      const std::uint32_t packed =
          jc::detail::kSjisToUtf8[static_cast<std::size_t>(index) * 192 + k];
      if (packed != 0 && packed >> 24 != 3) all = false;
    }
    t[lead] = all;
  }
  return t;
}();

// What one Shift_JIS to UTF-8 conversion writes to and how.
struct SjisToUtf8Out {
  const CharTable& table;
  Utf8For use;
  bool withTable;
  EncodedText& result;
};

// One character of the Shift_JIS text at i, written at o[at] (room: three
// bytes for each byte read, and one more); returns the next i.
std::size_t SjisToUtf8Unit(const SjisToUtf8Out& cx, Bytes s, std::size_t n, std::size_t i,
                           std::uint8_t* o, std::size_t& at) {
  const auto put = [&](char32_t c) { at += jc::PutUtf8(c, reinterpret_cast<char*>(o + at)); };
  const auto unheld = [&](std::size_t k) {
    if (cx.result.unheldAt == kNoPosition) cx.result.unheldAt = k;
    std::memcpy(o + at, kReplacement, 3);
    at += 3;
  };
  const std::uint8_t a = s[i];
  if (a < 0x80) {
    o[at++] = a;
    return i + 1;
  }
  if (a >= 0xA1 && a <= 0xDF) {
    put(0xFF61 + (a - 0xA1));
    return i + 1;
  }
  const int lead = jc::detail::SjisLeadIndex(a);
  if (lead < 0 || i + 1 >= n || !jconvert::IsSjisTrailByte(s[i + 1])) {
    unheld(i);
    return i + 1;
  }
  const std::uint8_t t = s[i + 1];
  if (cx.withTable) {
    const char32_t own = cx.table.characterOf(static_cast<std::uint16_t>(a << 8 | t));
    if (own != 0) {
      if ((own & CharTable::kTagMask) == CharTable::kRawTag) {
        if (cx.use == Utf8For::File) {
          o[at++] = static_cast<std::uint8_t>(own);
        } else {
          unheld(kNoPosition);
        }
      } else if ((own & CharTable::kTagMask) == CharTable::kEucTag) {
        const char32_t c = jc::EucPlane2ToUnicode(static_cast<std::uint8_t>(own >> 8),
                                                  static_cast<std::uint8_t>(own));
        if (c == 0) {
          unheld(i);
        } else {
          put(c);
        }
      } else {
        put(own);
      }
      return i + 2;
    }
  }
  const std::uint32_t packed =
      jc::detail::kSjisToUtf8.data()[static_cast<std::size_t>(lead) * 192 + t - 0x40];
  if (packed == 0) {
    // On the screen, a code the Windows code page leaves unassigned shows
    // what JIS X 0213 has there: an EUC-JIS-2004 file's plane-1 characters.
    const std::u32string_view plane1 =
        cx.use == Utf8For::Screen ? jc::Sjis2004Characters(static_cast<std::uint16_t>(a << 8 | t))
                                  : std::u32string_view();
    if (plane1.empty()) unheld(i);
    for (const char32_t c : plane1) put(c);
  } else {
    o[at] = static_cast<std::uint8_t>(packed);
    o[at + 1] = static_cast<std::uint8_t>(packed >> 8);
    o[at + 2] = static_cast<std::uint8_t>(packed >> 16);
    at += packed >> 24;
  }
  return i + 2;
}

// The model: [i, end) one character at a time (a pair that starts before end
// is read whole); returns the next i.
std::size_t SjisToUtf8ModelPart(const SjisToUtf8Out& cx, Bytes s, std::size_t n, std::size_t i,
                                std::size_t end, std::uint8_t* o, std::size_t& at) {
  const std::uint32_t* const decode = jc::detail::kSjisToUtf8.data();
  while (i < end) {
    const std::uint8_t a = s[i];
    if (a < 0x80) {
      const std::size_t run = CopyAsciiRun(s + i, n - i, o + at);
      at += run;
      i += run;
      continue;
    }
    const int lead = jc::detail::SjisLeadIndex(a);
    if (!cx.withTable && lead >= 0 && kThreeByteLeads.data()[a] && i + 1 < n &&
        jconvert::IsSjisTrailByte(s[i + 1])) {
      const std::uint32_t packed = decode[static_cast<std::size_t>(lead) * 192 + s[i + 1] - 0x40];
      if (packed != 0) [[likely]] {
        // Where the next character goes does not wait for the table.
        std::memcpy(o + at, &packed, 4);
        at += 3;
        i += 2;
        continue;
      }
    }
    i = SjisToUtf8Unit(cx, s, n, i, o, at);
  }
  return i;
}

#if defined(__SSE2__)
// For the fast loop, by the character's first byte and the byte after it as
// a little-endian load reads them (first | next << 8), the byte after
// counting only where the first begins a pair: the UTF-8 bytes in the low
// three bytes, first byte lowest, and their count in the top byte; 0 where
// SjisToUtf8Unit decides, a first byte followed by no second byte included.
// With a table, every code the table may give out or set to its second form
// is 0 too.
std::vector<std::uint32_t> MakeUtf8Of(bool withTable) {
  std::vector<std::uint32_t> t(0x10000);
  const auto pack = [](char32_t c) {
    char bytes[4] = {};
    const std::size_t length = jc::PutUtf8(c, bytes);
    std::uint32_t packed = static_cast<std::uint32_t>(length) << 24;
    for (std::size_t k = 0; k < length && k < 3; ++k) {
      packed |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k])) << (8 * k);
    }
    return packed;
  };
  for (unsigned next = 0; next < 0x100; ++next) {
    for (unsigned b = 0; b < 0x80; ++b) t[next << 8 | b] = pack(b);
    for (unsigned b = 0xA1; b <= 0xDF; ++b) t[next << 8 | b] = pack(0xFF61 + (b - 0xA1));
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    const int index = jc::detail::SjisLeadIndex(static_cast<std::uint8_t>(lead));
    if (index < 0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
      if (!jconvert::IsSjisTrailByte(static_cast<std::uint8_t>(trail))) continue;
      // A table may also set a doubly mapped code to the other form.
      if (withTable && (CharTable::isFreeCode(code) || DoubleIndex(code) >= 0)) continue;
      t[trail << 8 | lead] =
          jc::detail::kSjisToUtf8[static_cast<std::size_t>(index) * 192 + trail - 0x40];
    }
  }
  return t;
}

const std::uint32_t* Utf8Of(bool withTable) {
  if (withTable) {
    static const std::vector<std::uint32_t> t = MakeUtf8Of(true);
    return t.data();
  }
  static const std::vector<std::uint32_t> t = MakeUtf8Of(false);
  return t.data();
}

// The first bytes of pairs in runs of possible first bytes, 64 positions
// wide, the block beginning on a character boundary: in a run the first byte
// begins a pair, the next one is its second, and so on.
constexpr std::uint64_t RunLeads64(std::uint64_t run) {
  constexpr std::uint64_t kEven = 0x5555'5555'5555'5555ULL;
  const std::uint64_t starts = run & ~(run << 1);
  // Adding a run's start bit carries through the run and clears it.
  const std::uint64_t inEvenRuns = run & ~(run + (starts & kEven));
  const std::uint64_t inOddRuns = run & ~inEvenRuns;
  return (inEvenRuns & kEven) | (inOddRuns & ~kEven);
}

// The characters of a 64-byte window at w (starts: their first bytes) at
// o[at], each one two-byte load, one table load and one four-byte store,
// until one needs the model's step. A function of its own, with few values
// live, so that the compiler keeps them all in registers.
[[gnu::always_inline]] inline WindowStop SjisWindowLoop(Bytes w, std::uint64_t starts,
                                                        const std::uint32_t* utf8Of,
                                                        std::uint8_t* o, std::size_t at) {
  // Two characters a step. When the window has one left, the second is the
  // one at w[64], read (the window has two bytes after it), stored past the
  // end and its count taken back after the loop.
  std::uint64_t rest = 1;
  std::uint32_t second = 0;
  while (starts != 0) {
    const auto k1 = static_cast<unsigned>(std::countr_zero(starts));
    rest = starts & (starts - 1);
    const auto k2 = static_cast<unsigned>(std::countr_zero(rest));
    std::uint16_t pair1, pair2;
    std::memcpy(&pair1, w + k1, 2);
    std::memcpy(&pair2, w + k2, 2);
    const std::uint32_t packed1 = utf8Of[pair1];
    const std::uint32_t packed2 = utf8Of[pair2];
    if (packed1 == 0) [[unlikely]] {
      rest = 1;
      break;
    }
    std::memcpy(o + at, &packed1, 4);
    at += packed1 >> 24;
    if (packed2 == 0) [[unlikely]] {
      starts = rest;
      rest = 1;
      break;
    }
    std::memcpy(o + at, &packed2, 4);
    second = packed2 >> 24;
    at += second;
    starts = rest & (rest - 1);
  }
  if (rest == 0) at -= second;
  return {starts, at};
}

// Compiled twice as Utf8WindowToSjisPlain and Utf8WindowToSjisBmi are.
[[gnu::noinline]] WindowStop SjisWindowToUtf8Plain(Bytes w, std::uint64_t starts,
                                                   const std::uint32_t* utf8Of, std::uint8_t* o,
                                                   std::size_t at) {
  return SjisWindowLoop(w, starts, utf8Of, o, at);
}
#if defined(__GNUC__) && defined(__x86_64__)
[[gnu::noinline, gnu::target("bmi")]] WindowStop SjisWindowToUtf8Bmi(Bytes w, std::uint64_t starts,
                                                                     const std::uint32_t* utf8Of,
                                                                     std::uint8_t* o,
                                                                     std::size_t at) {
  return SjisWindowLoop(w, starts, utf8Of, o, at);
}
#else
constexpr auto SjisWindowToUtf8Bmi = SjisWindowToUtf8Plain;
#endif

// Where SjisWindowsAvx2 stopped, and why.
struct SjisWindowsRun {
  enum Stop { kEnd, kSpecial } stop;
  std::size_t i, at;
  std::uint64_t starts;  // kSpecial: the characters left, the first the one that stopped
  std::uint64_t leads;   // kSpecial: the window's first bytes of pairs
  std::size_t next;      // kSpecial: where the next window begins
};

// The characters of the window at s + i from the first of starts on, after
// the loop stopped at it: that one by the model's step, the rest by the
// loop, until the window is done. A first byte the model reads alone (its
// second byte is no second byte) leaves the window's pairs out of step with
// the text, so the window ends there. Returns the next i: next when the
// window is done.
std::size_t SjisWindowRest(const SjisToUtf8Out& cx, Bytes s, std::size_t n, std::size_t i,
                           std::uint64_t starts, std::uint64_t leads, std::size_t next,
                           const std::uint32_t* utf8Of, std::uint8_t* o, std::size_t& at) {
  const auto windowLoop = HasBmi() ? SjisWindowToUtf8Bmi : SjisWindowToUtf8Plain;
  while (true) {
    const auto k = static_cast<unsigned>(std::countr_zero(starts));
    const std::size_t after = SjisToUtf8Unit(cx, s, n, i + k, o, at);
    if (after != i + k + 1 + ((leads >> k) & 1)) return after;
    starts &= starts - 1;
    const WindowStop stop = windowLoop(s + i, starts, utf8Of, o, at);
    at = stop.at;
    starts = stop.starts;
    if (starts == 0) return next;
  }
}
#endif  // __SSE2__

#if defined(__GNUC__) && defined(__x86_64__)
// 0xFF in the bytes lo-hi, compared without sign.
template <std::uint8_t lo, std::uint8_t hi>
[[gnu::target("avx2")]] inline __m256i BytesIn256(__m256i v) {
  return _mm256_cmpeq_epi8(
      _mm256_min_epu8(_mm256_max_epu8(v, _mm256_set1_epi8(static_cast<char>(lo))),
                      _mm256_set1_epi8(static_cast<char>(hi))),
      v);
}

[[gnu::target("avx2")]] inline __m256i SjisLeadClass(__m256i v) {
  return _mm256_or_si256(BytesIn256<0x81, 0x9F>(v), BytesIn256<0xE0, 0xFC>(v));
}

// The first bytes of pairs in the 64-byte window at w (none when it is
// ASCII).
[[gnu::target("avx2")]] inline std::uint64_t SjisWindowLeads(Bytes w) {
  const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
  const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32));
  return RunLeads64(Bits32(SjisLeadClass(x0)) | Bits32(SjisLeadClass(x1)) << 32);
}

[[gnu::target("avx2")]] inline bool AsciiWindow(Bytes w) {
  const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
  const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32));
  return (Bits32(x0) | Bits32(x1)) == 0;
}

// The windows of Shift_JIS from i on, as the SSE2 loop of SjisToUtf8FastPart
// converts them, in one function compiled for AVX2 and BMI1. Stops at the end
// of the part or the text (kEnd), and at a character the model's step
// converts (kSpecial, the window's characters left in starts, the next
// window at next). A first byte without its second byte is such a
// character: the table has none for the two.
[[gnu::target("avx2,bmi")]] SjisWindowsRun SjisWindowsAvx2(Bytes s, std::size_t n, std::size_t i,
                                                           std::size_t end,
                                                           const std::uint32_t* utf8Of,
                                                           std::uint8_t* o, std::size_t at) {
  const auto more = [&](std::size_t k) { return k < end && k + 66 <= n; };
  if (!more(i)) return {SjisWindowsRun::kEnd, i, at, 0, 0, 0};
  // The next window's pairs are found before this window's characters are
  // written: the loop's end, at a count of characters that varies, is
  // mispredicted, and what comes after it then waits for nothing.
  bool ascii = AsciiWindow(s + i);
  std::uint64_t leads = SjisWindowLeads(s + i);
  while (true) {
    const std::size_t next = i + 64 + (leads >> 63);
    const bool goOn = more(next);
    const bool nextAscii = goOn && AsciiWindow(s + next);
    const std::uint64_t nextLeads = goOn ? SjisWindowLeads(s + next) : 0;
    PrefetchNextPartRoom(o, at);
    if (ascii) {
      std::memcpy(o + at, s + i, 64);
      at += 64;
    } else {
      const WindowStop stop = SjisWindowLoop(s + i, ~(leads << 1), utf8Of, o, at);
      at = stop.at;
      if (stop.starts != 0) return {SjisWindowsRun::kSpecial, i, at, stop.starts, leads, next};
    }
    i = next;
    if (!goOn) return {SjisWindowsRun::kEnd, i, at, 0, 0, 0};
    ascii = nextAscii;
    leads = nextLeads;
  }
}
#endif

// The fast conversion of [i, end) at o[at] (room: three bytes for each byte
// read and 256 more; a window that starts before end is read whole). Sixty-
// four bytes at a time: a window of ASCII is copied; in any other the first
// bytes of pairs are found from the runs of possible first bytes, and each
// character is one table load and one store, with no branch on its kind. A
// character the table leaves to the model (a first byte that lacks its
// second among them) and the last bytes of the text go by the model's step.
// Returns the next i.
std::size_t SjisToUtf8FastPart(const SjisToUtf8Out& cx, Bytes s, std::size_t n, std::size_t i,
                               std::size_t end, std::uint8_t* o, std::size_t& atRef) {
  std::size_t at = atRef;
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t* const utf8Of = Utf8Of(cx.withTable);
    const auto windowLoop = HasBmi() ? SjisWindowToUtf8Bmi : SjisWindowToUtf8Plain;
    const auto load16 = [](Bytes p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const auto mask = [](__m128i v) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    };
    const auto mask64 = [&](__m128i a, __m128i b, __m128i c, __m128i d) {
      return mask(a) | mask(b) << 16 | mask(c) << 32 | mask(d) << 48;
    };
    const auto leadClass = [](__m128i v) {
      return _mm_or_si128(BytesIn<0x81, 0x9F>(v), BytesIn<0xE0, 0xFC>(v));
    };
    // A window reads 64 bytes and the two after them (the second byte of a
    // pair begun in its last, and what the loop reads past its end).
    while (i < end && i + 66 <= n) {
#if defined(__GNUC__) && defined(__x86_64__)
      if (HasAvx2() && HasBmi()) {
        const SjisWindowsRun run = SjisWindowsAvx2(s, n, i, end, utf8Of, o, at);
        i = run.i;
        at = run.at;
        if (run.stop == SjisWindowsRun::kEnd) break;
        i = SjisWindowRest(cx, s, n, i, run.starts, run.leads, run.next, utf8Of, o, at);
        continue;
      }
#endif
      const __m128i a = load16(s + i), b = load16(s + i + 16), c = load16(s + i + 32),
                    d = load16(s + i + 48);
      if (mask64(a, b, c, d) == 0) {
        auto* to = reinterpret_cast<__m128i*>(o + at);
        _mm_storeu_si128(to, a);
        _mm_storeu_si128(to + 1, b);
        _mm_storeu_si128(to + 2, c);
        _mm_storeu_si128(to + 3, d);
        at += 64;
        i += 64;
        continue;
      }
      const std::uint64_t leads =
          RunLeads64(mask64(leadClass(a), leadClass(b), leadClass(c), leadClass(d)));
      const std::size_t next = i + 64 + (leads >> 63);
      PrefetchNextPartRoom(o, at);
      const WindowStop stop = windowLoop(s + i, ~(leads << 1), utf8Of, o, at);
      at = stop.at;
      i = stop.starts == 0 ? next
                           : SjisWindowRest(cx, s, n, i, stop.starts, leads, next, utf8Of, o, at);
    }
  }
#endif
  atRef = at;
  return SjisToUtf8ModelPart(cx, s, n, i, end, o, atRef);
}

EncodedText SjisToUtf8(std::string_view sjis, const CharTable& table, Utf8For use, bool fast,
                       std::string&& room = {}) {
  const Bytes s = BytesOf(sjis);
  const std::size_t n = sjis.size();
  EncodedText result;
  std::string& out = result.bytes;
  out = std::move(room);
  out.clear();
  const SjisToUtf8Out cx{table, use, !table.empty(), result};
  // Japanese text grows by half (two bytes become three); more is made room
  // for as it comes.
  out.reserve(SjisToUtf8Room(n));
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = std::min(n, i + kSjisPart);
    out.resize(at + 3 * (end - i) + 256);
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    i = fast ? SjisToUtf8FastPart(cx, s, n, i, end, o, at)
             : SjisToUtf8ModelPart(cx, s, n, i, end, o, at);
  }
  out.resize(at);
  return result;
}

}  // namespace

// A part at a time: a part makes room for three bytes for each of its own
// (a half-width katakana becomes three) and the slack of the block stores.
EncodedText SjisToUtf8Text(std::string_view sjis, const CharTable& table, Utf8For use) {
  // A whole file's text goes to fresh memory, whose first write costs a page
  // fault for every 4 KiB, as long as the conversion itself: huge pages make
  // it one for every 512. Lines and the save's pieces stay in the heap.
  const std::size_t room = SjisToUtf8Room(sjis.size());
  if (room >= 2 * platform::kHugePageBytes) {
    return SjisToUtf8(sjis, table, use, true, platform::LargeBuffer(room));
  }
  return SjisToUtf8(sjis, table, use, true);
}

EncodedText SjisToUtf8Text(std::string_view sjis, const CharTable& table, Utf8For use,
                           std::string&& room) {
  return SjisToUtf8(sjis, table, use, true, std::move(room));
}

std::size_t SjisToUtf8Room(std::size_t bytes) {
  return bytes + bytes / 2 + 256;
}

EncodedText SjisToUtf8TextModel(std::string_view sjis, const CharTable& table, Utf8For use) {
  return SjisToUtf8(sjis, table, use, false);
}

std::optional<std::string> TypedUtf8ToSjis(std::string_view utf8, CharTable* table) {
  const Bytes s = BytesOf(utf8);
  const std::size_t n = utf8.size();
  std::string out(n, '\0');
  std::size_t at = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = AsciiRun(s, n, i);
    std::memcpy(out.data() + at, s + i, run);
    at += run;
    i += run;
    if (i >= n) break;
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(s, n, i, c);
    if (length == 0) return std::nullopt;
    std::uint16_t code = jc::UnicodeToSjisCode(c);
    if (table != nullptr && !table->empty() && (code == 0 || code >= 0xF040)) {
      if (const auto own = table->codeOf(c)) {
        code = *own;
      } else if (code != 0 && DoubleIndex(code) < 0 && table->characterOf(code) != 0) {
        code = 0;  // the code stands for another character in this dictionary
      }
    }
    if (code == 0 && table != nullptr && table->acceptsNew() == CharTable::Accepts::EucPlane2) {
      // A JIS X 0213 plane-1 character, which an EUC-JIS-2004 file holds as
      // a two-byte code the Windows code page leaves unassigned (as the
      // window shows it), unless the table gave that code another character.
      // The code is then the text's own, which the table must not give out.
      const std::uint16_t plane1 = jc::Sjis2004Code(c);
      if (plane1 != 0 && table->characterOf(plane1) == 0) {
        table->reserve(plane1);
        code = plane1;
      }
    }
    if (code == 0) {
      if (table == nullptr) return std::nullopt;
      const std::uint16_t euc = jc::UnicodeToEucPlane2(c);
      const char32_t eucCharacter = CharTable::kEucTag | euc;
      std::optional<std::uint16_t> given;
      if (euc != 0) given = table->codeOf(eucCharacter);
      if (!given) {
        switch (table->acceptsNew()) {
          case CharTable::Accepts::Anything:
            given = table->assign(c);
            break;
          case CharTable::Accepts::EucPlane2:
            if (euc != 0) given = table->assign(eucCharacter);
            break;
          case CharTable::Accepts::Nothing:
            break;
        }
      }
      if (!given) return std::nullopt;
      code = *given;
    }
    PutCode(out, at, code);
    i += length;
  }
  out.resize(at);
  return out;
}

std::string EucToSjisTextInPlace(std::string&& euc, CharTable& table) {
  std::string owned = std::move(euc);
  if (std::memchr(owned.data(), 0x8F, owned.size()) == nullptr) {
    return jc::EucToSjisInPlace(std::move(owned));
  }
  return EucToSjisText(owned, table);
}

platform::TextBuffer EucToSjisTextInPlace(platform::TextBuffer&& euc, CharTable& table) {
  platform::TextBuffer owned = std::move(euc);
  if (std::memchr(owned.data(), 0x8F, owned.size()) == nullptr) {
    owned.shrinkTo(jc::EucToSjisInPlace(owned.data(), owned.size()));
    return owned;
  }
  return EucToSjisText(owned, table);
}

std::string EucToSjisText(std::string_view euc, CharTable& table) {
  const Bytes s = BytesOf(euc);
  const std::size_t n = euc.size();
  if (std::memchr(s, 0x8F, n) == nullptr) return jc::EucToSjis(euc);
  table.allowIbmExtensionCodes();

  // Walks the characters as EucToSjis does, so that the text between two
  // 0x8F characters converts exactly as it would alone.
  std::string out;
  out.reserve(n);
  std::vector<std::pair<std::size_t, char32_t>> threeByte;  // place in out, character
  std::size_t segment = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t a = s[i];
    if (a == 0x8F && i + 2 < n && s[i + 1] >= 0xA1 && s[i + 1] <= 0xFE && s[i + 2] >= 0xA1 &&
        s[i + 2] <= 0xFE) {
      out += jc::EucToSjis(euc.substr(segment, i - segment));
      threeByte.emplace_back(out.size(), CharTable::kEucTag | s[i + 1] << 8 | s[i + 2]);
      out += "??";
      i += 3;
      segment = i;
    } else if (a >= 0xA1 && a <= 0xFE && i + 1 < n && s[i + 1] >= 0xA1 && s[i + 1] <= 0xFE) {
      i += 2;
    } else if (a == 0x8E) {
      i += 2;
    } else {
      ++i;
    }
  }
  if (segment < n) out += jc::EucToSjis(euc.substr(segment));

  // Codes that the file's own two-byte characters take are never given out.
  for (std::size_t k = 0; k + 1 < out.size();) {
    const auto b = static_cast<std::uint8_t>(out[k]);
    if (jconvert::IsSjisLeadByte(b) &&
        jconvert::IsSjisTrailByte(static_cast<std::uint8_t>(out[k + 1]))) {
      table.reserve(static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(out[k + 1])));
      k += 2;
    } else {
      ++k;
    }
  }
  Assigner assigner(table);
  for (const auto& [place, c] : threeByte) {
    const std::uint16_t code = assigner.codeFor(c);
    out[place] = static_cast<char>(code >> 8);
    out[place + 1] = static_cast<char>(code & 0xFF);
  }
  assigner.finish();
  return out;
}

namespace {

// Calls visit(i, code) for each two-byte character of sjis whose code the
// table gives a character of its own, and bad(i) for each byte that SjisToEuc
// and SjisToJis cannot write (the first bytes 0x80 and 0xF0 and above, and a
// first byte without its second); either returning false ends the walk.
// This is the model, one character at a time, of the text from at to end (a
// pair begun before end is read whole, at is left after it); false when a
// call ended the walk.
template <typename Visit, typename Bad>
bool WalkPairsModelPart(Bytes s, std::size_t n, std::size_t& at, std::size_t end,
                        const CharTable& table, Visit& visit, Bad& bad) {
  // Most dictionaries hold no character of their own: no pair need be looked up.
  const bool withTable = !table.empty();
  std::size_t i = at;
  while (i < end) {
    i += AsciiRun(s, n, i);
    if (i >= n) break;
    const std::uint8_t a = s[i];
    if (a >= 0xA1 && a <= 0xDF) {
      ++i;
      continue;
    }
    const bool pair = ((a >= 0x81 && a <= 0xA0) || (a >= 0xE0 && a <= 0xFC)) && i + 1 < n &&
                      s[i + 1] >= 0x40 && s[i + 1] <= 0xFC;
    if (!pair) {
      if (!bad(i)) return false;
      ++i;
      continue;
    }
    const auto code = static_cast<std::uint16_t>(a << 8 | s[i + 1]);
    if (withTable && CharTable::isFreeCode(code) && table.characterOf(code) != 0) {
      if (!visit(i, code)) return false;
    } else if (a >= 0xF0) {
      if (!bad(i)) return false;
    }
    i += 2;
  }
  at = i;
  return true;
}

template <typename Visit, typename Bad>
void WalkPairsModel(std::string_view sjis, const CharTable& table, Visit visit, Bad bad) {
  std::size_t i = 0;
  WalkPairsModelPart(BytesOf(sjis), sjis.size(), i, sjis.size(), table, visit, bad);
}

// The bytes of a 64-byte window that the walk tells apart, one bit each:
// possible first bytes of pairs (81-A0, E0-FC), possible second bytes (40-FC),
// bytes that are unwritable where a character begins (80, F0-FF), and bytes
// from 80 on.
struct PairClasses {
  std::uint64_t lead, trail, odd, high;
};

#if defined(__SSE2__)
PairClasses PairClassesSse2(Bytes w) {
  PairClasses c{};
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 16 * k));
    const auto bits = [&](__m128i v) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * k);
    };
    c.high |= bits(x);
    c.lead |= bits(_mm_or_si128(BytesIn<0x81, 0xA0>(x), BytesIn<0xE0, 0xFC>(x)));
    c.trail |= bits(BytesIn<0x40, 0xFC>(x));
    c.odd |= bits(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0x80))),
                               BytesIn<0xF0, 0xFF>(x)));
  }
  return c;
}
#endif

// The walk of WalkPairsModel, 64 bytes at a time: the first bytes of pairs
// are found from the runs of possible first bytes, and only the characters
// that may need a call are looked at: those that begin with 80 or F0-FF, and
// with a table every pair. A window without them is passed whole. A window
// where a first byte lacks its second, and the last bytes of the text, go by
// the model.
template <typename Visit, typename Bad>
void WalkPairs(std::string_view sjis, const CharTable& table, Visit visit, Bad bad) {
  const Bytes s = BytesOf(sjis);
  const std::size_t n = sjis.size();
  const bool withTable = !table.empty();
  std::size_t i = 0;
#if defined(__SSE2__)
  // A window reads 64 bytes and the second byte of a pair begun in its last.
  while (i + 65 <= n) {
    const PairClasses c = PairClassesSse2(s + i);
    if (c.high == 0) {
      i += 64;
      continue;
    }
    const std::uint64_t leads = RunLeads64(c.lead);
    const std::uint64_t lastLead = leads >> 63;
    if (((leads << 1) & ~c.trail) != 0 ||
        (lastLead != 0 && (s[i + 64] < 0x40 || s[i + 64] > 0xFC))) {
      if (!WalkPairsModelPart(s, n, i, i + 64, table, visit, bad)) return;
      continue;
    }
    std::uint64_t look = c.odd & ~(leads << 1);
    if (withTable) look |= leads;
    while (look != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(look));
      look &= look - 1;
      const std::uint8_t a = s[at];
      if (!(leads >> (at - i) & 1)) {
        if (!bad(at)) return;  // 80 or FD-FF
        continue;
      }
      const auto code = static_cast<std::uint16_t>(a << 8 | s[at + 1]);
      if (withTable && table.characterOf(code) != 0 && CharTable::isFreeCode(code)) {
        if (!visit(at, code)) return;
      } else if (a >= 0xF0) {
        if (!bad(at)) return;
      }
    }
    i += 64 + lastLead;
  }
#endif
  WalkPairsModelPart(s, n, i, n, table, visit, bad);
}

}  // namespace

std::vector<std::pair<std::size_t, std::uint16_t>> SjisPairWalk(std::string_view sjis,
                                                                const CharTable& table, bool fast,
                                                                std::size_t limit) {
  std::vector<std::pair<std::size_t, std::uint16_t>> calls;
  const auto visit = [&](std::size_t i, std::uint16_t code) {
    calls.emplace_back(i, code);
    return calls.size() < limit;
  };
  const auto bad = [&](std::size_t i) { return visit(i, 0); };
  if (fast) {
    WalkPairs(sjis, table, visit, bad);
  } else {
    WalkPairsModel(sjis, table, visit, bad);
  }
  return calls;
}

EncodedText SjisToEucText(std::string_view sjis, const CharTable& table) {
  EncodedText result;
  std::size_t segment = 0;
  WalkPairs(
      sjis, table,
      [&](std::size_t i, std::uint16_t code) {
        const char32_t c = table.characterOf(code);
        if ((c & CharTable::kTagMask) != CharTable::kEucTag) {
          if (result.unheldAt == kNoPosition) result.unheldAt = i;
          return true;
        }
        result.bytes += jc::SjisToEuc(sjis.substr(segment, i - segment));
        result.bytes += '\x8F';
        result.bytes += static_cast<char>(c >> 8);
        result.bytes += static_cast<char>(c & 0xFF);
        segment = i + 2;
        return true;
      },
      [&](std::size_t i) {
        if (result.unheldAt == kNoPosition) result.unheldAt = i;
        return true;
      });
  if (segment == 0) {
    result.bytes = jc::SjisToEuc(sjis);
  } else {
    result.bytes += jc::SjisToEuc(sjis.substr(segment));
  }
  return result;
}

std::size_t FirstUnheldForSjis(std::string_view sjis, const CharTable& table) {
  if (table.empty()) return kNoPosition;
  std::size_t first = kNoPosition;
  WalkPairs(
      sjis, table,
      [&](std::size_t i, std::uint16_t) {
        first = i;
        return false;
      },
      [](std::size_t) { return true; });
  return first;
}

std::size_t FirstUnheldForEuc(std::string_view sjis, const CharTable& table) {
  std::size_t first = kNoPosition;
  const auto stop = [&](std::size_t i) {
    first = i;
    return false;
  };
  // SjisToEucText's walk, without the writing.
  WalkPairs(
      sjis, table,
      [&](std::size_t i, std::uint16_t code) {
        return (table.characterOf(code) & CharTable::kTagMask) == CharTable::kEucTag || stop(i);
      },
      stop);
  return first;
}

std::size_t FirstUnheldForJis(std::string_view sjis, const CharTable& table) {
  // EUC-JP's 0x8F characters go after ESC $ ( D; nothing else of the table
  // has a place in JIS, so JIS holds what EUC-JP holds.
  return FirstUnheldForEuc(sjis, table);
}

std::string DescribeCharacter(std::string_view sjis, const CharTable& table) {
  char buffer[32];
  if (sjis.empty()) return {};
  const auto a = static_cast<std::uint8_t>(sjis[0]);
  if (sjis.size() >= 2 && jconvert::IsSjisLeadByte(a)) {
    const auto code = static_cast<std::uint16_t>(a << 8 | static_cast<std::uint8_t>(sjis[1]));
    char32_t c = table.characterOf(code);
    if (c == 0) c = jc::SjisCodeToUnicode(code);
    if ((c & CharTable::kTagMask) == CharTable::kEucTag) {
      std::snprintf(buffer, sizeof buffer, "0x8F%02X%02X", static_cast<unsigned>((c >> 8) & 0xFF),
                    static_cast<unsigned>(c & 0xFF));
      return buffer;
    }
    if ((c & CharTable::kTagMask) == CharTable::kRawTag) {
      std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(c & 0xFF));
      return buffer;
    }
    if (c != 0) {
      std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
      return buffer;
    }
  }
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(a));
  return buffer;
}

}  // namespace yomiku::dictionary
