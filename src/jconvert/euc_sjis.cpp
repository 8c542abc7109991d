// EucToSjis and SjisToEuc: the two converters that check their input and write
// "?" for bytes that form no character of its code. Each makes room for its
// result once at the longest size it can reach (n and about 2n bytes) and cuts
// it to length.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"
#include "jconvert/simd.h"
#include "jconvert/swar.h"
#include "jconvert/whole_text.h"

namespace yomiku::jconvert {
namespace {

using detail::ByteAt;

constexpr std::uint8_t kQuestion = 0x3F;

constexpr bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
  return static_cast<std::uint8_t>(b - lo) <= static_cast<std::uint8_t>(hi - lo);
}

// Byte classes of SjisToEuc's first byte.
enum SjisLead : std::uint8_t { kSjisSeven, kSjisKana, kSjisPair, kSjisBad };

constexpr std::array<std::uint8_t, 256> MakeSjisLeadClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (b <= 0x7F) {
      t[b] = kSjisSeven;
    } else if (b >= 0xA1 && b <= 0xDF) {
      t[b] = kSjisKana;
    } else if ((b >= 0x81 && b <= 0xA0) || (b >= 0xE0 && b <= 0xEF)) {
      // Up to 0xEF, rows 85 to 94 included: EucToSjis writes those first bytes
      // for EUC-JP rows F5-FE (where CP51932 keeps the NEC-selected IBM
      // extensions), and a load and save must give them back.
      t[b] = kSjisPair;
    } else {
      t[b] = kSjisBad;  // 0x80, 0xF0-0xFF
    }
  }
  return t;
}

constexpr std::array<std::uint8_t, 256> kSjisLeadClasses = MakeSjisLeadClasses();

}  // namespace

namespace {

// One character of EucToSjis at i; returns the next i.
inline std::size_t EucToSjisUnit(const std::uint8_t* s, std::size_t n, std::size_t i,
                                 std::uint8_t*& out) {
  const std::uint8_t a = s[i];
  if (a <= 0x7F) {
    *out++ = a;
    return i + 1;
  }
  if (InRange(a, 0xA1, 0xFE)) {
    const std::uint8_t c = ByteAt(s, n, i + 1);
    if (InRange(c, 0xA1, 0xFE)) {
      detail::WriteJisPairAsSjis(out, a & 0x7F, c & 0x7F);
      out += 2;
      return i + 2;
    }
    *out++ = kQuestion;  // c is examined again as a first byte
    return i + 1;
  }
  if (a == 0x8E) {
    const std::uint8_t c = ByteAt(s, n, i + 1);
    *out++ = InRange(c, 0xA1, 0xDF) ? c : kQuestion;
    return i + 2;  // the byte after 0x8E is consumed either way
  }
  *out++ = kQuestion;  // 0x80-0xA0 other than 0x8E, and 0xFF
  return i + 1;
}

// One character of SjisToEuc at i; returns the next i.
inline std::size_t SjisToEucUnit(const std::uint8_t* s, std::size_t n, std::size_t i,
                                 std::uint8_t*& out) {
  const std::uint8_t a = s[i];
  switch (kSjisLeadClasses[a]) {
    case kSjisSeven:
      *out++ = a;
      return i + 1;
    case kSjisKana:
      out[0] = 0x8E;
      out[1] = a;
      out += 2;
      return i + 1;
    case kSjisPair: {
      const std::uint8_t c = ByteAt(s, n, i + 1);
      if (InRange(c, 0x40, 0xFC)) {
        detail::WriteSjisPairAsJis(out, a, c, 0x80);
        out += 2;
        return i + 2;
      }
      *out++ = kQuestion;
      return i + 1;
    }
    default:
      *out++ = kQuestion;
      return i + 1;
  }
}

// Input bytes converted between two growths of SjisToEuc's result.
constexpr std::size_t kPartBytes = 16 * 1024;
// A part may run past its end by a block and a character.
constexpr std::size_t kPartOverrun = 16 + 2;
// No input byte becomes more than two; a block may write 16 bytes past what
// it keeps.
constexpr std::size_t EucRoom(std::size_t inputBytes) {
  return 2 * inputBytes + 16;
}

}  // namespace

namespace {

// Eight bytes at a time. Without 0x8E the result has the length of the input,
// and byte k of the result depends only on bytes k-1, k and k+1 and on where
// the pairs start, which the runs of bytes 0xA1-0xFE give. `carry` says that
// the last byte of the previous block began a pair that this block's first byte
// ends; it is the only thing one block passes to the next, so the loads of
// consecutive blocks do not wait on each other. A block ends before its first
// 0x8E, which goes byte by byte.
//
// Converts from i up to end or a little past it (a block or a character that
// starts before end is converted whole) at output, which never gets ahead of
// the input and needs 16 bytes of room past it; returns the next position. A
// part passes nothing to the next.
//
// With kCheck it also clears *clean unless the bytes it converted read whole
// as EUC-JP (ReadsWhole) and hold no 0x8F and no SO. Both readings agree on
// where each character starts as long as the text reads whole, so each block
// is tested on the masks its conversion makes; the bytes after the blocks are
// tested by ReadsWhole itself.
template <bool kCheck>
std::size_t EucToSjisPart(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t end,
                          std::uint8_t*& output, bool* clean = nullptr) {
  namespace sw = detail::swar;
  std::uint8_t* out = output;  // a copy that the stores through it cannot change
  unsigned carry = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  // The same as the eight-byte blocks below, sixteen bytes wide. The byte after
  // the block is read, so it must lie inside the text.
  namespace sd = detail::simd;
  // The check's SO bytes of each block. It stops at the first byte that reads
  // no whole character: what it has converted is not used.
  sd::V shiftOuts = _mm_setzero_si128();
  const auto stop = [&] {
    *clean = false;
    output = out;
    return i;
  };
  while (i < end && i + 17 <= n) {
    const sd::V v = sd::Load(s + i);
    if (kCheck) shiftOuts = _mm_or_si128(shiftOuts, sd::Equal(v, 0x0E));
    const unsigned high = sd::Mask(v);
    if (high == 0) {  // carry is 0: it would need a first byte 0xA1-0xFE here
      sd::Store(out, v);
      out += 16;
      i += 16;
      continue;
    }
    const unsigned kana = sd::Mask(sd::Equal(v, 0x8E));
    const unsigned limit = kana ? static_cast<unsigned>(std::countr_zero(kana)) : 16;
    if (limit == 0) {  // carry is 0: 0x8E ends no pair
      do {
        // Half-width katakana reads whole with a second byte 0xA1-0xDF.
        if (kCheck && !(i + 1 < n && InRange(s[i + 1], 0xA1, 0xDF))) return stop();
        i = EucToSjisUnit(s, n, i, out);
      } while (i < n && s[i] == 0x8E);
      continue;
    }
    const unsigned inBlock = (1u << limit) - 1;
    const std::uint8_t after = limit == 16 ? s[i + 16] : 0;
    const unsigned pairBytes = sd::Mask(sd::InRange<0xA1, 0xFE>(v)) & inBlock;
    const unsigned pairBytesOn = pairBytes | (InRange(after, 0xA1, 0xFE) ? 0x10000u : 0u);
    const unsigned leads = sd::RunLeads16(pairBytes & ~carry);
    const unsigned trails = pairBytes & ~leads;
    const unsigned fullLeads = leads & (pairBytesOn >> 1);
    const unsigned question = high & inBlock & ~fullLeads & ~trails;
    if (kCheck) {
      // A byte that becomes "?" (0x8F among them) reads no character, nor
      // does a pair of the rows 9-15 and 85-94, which hold none.
      const unsigned empty =
          sd::Mask(_mm_or_si128(sd::InRange<0xA9, 0xAF>(v), sd::InRange<0xF5, 0xFE>(v)));
      if ((question | (fullLeads & empty)) != 0) return stop();
    }

    const sd::V zero = _mm_setzero_si128();
    const sd::V previous =
        _mm_or_si128(_mm_slli_si128(v, 1), _mm_cvtsi32_si128(carry ? s[i - 1] : 0));
    const sd::V j = _mm_and_si128(v, sd::Splat(0x7F));
    // JisLeadToSjis: (j1 + 1) >> 1, plus 0x70, or 0xB0 from row 0x5F on.
    const sd::V lead =
        _mm_add_epi8(_mm_add_epi8(_mm_avg_epu8(j, zero), sd::Splat(0x70)),
                     _mm_and_si128(_mm_cmpgt_epi8(j, sd::Splat(0x5E)), sd::Splat(0x40)));
    // JisTrailToSjis by the parity of the first byte before it.
    const sd::V evenLead = _mm_cmpeq_epi8(_mm_and_si128(previous, sd::Splat(1)), zero);
    const sd::V oddTrail =
        _mm_sub_epi8(_mm_add_epi8(j, sd::Splat(0x1F)), _mm_cmpgt_epi8(j, sd::Splat(0x5F)));
    const sd::V trail = sd::Select(evenLead, _mm_add_epi8(j, sd::Splat(0x7E)), oddTrail);
    sd::V converted;
    if (kCheck) {
      // No "?": each byte from 0x80 up is a first byte or a second one.
      converted =
          sd::Select(_mm_cmplt_epi8(v, zero), sd::Select(sd::Spread(fullLeads), lead, trail), v);
    } else {
      converted = sd::Select(sd::Spread(fullLeads), lead, v);
      converted = sd::Select(sd::Spread(trails), trail, converted);
      converted = sd::Select(sd::Spread(question), sd::Splat(kQuestion), converted);
    }
    sd::Store(out, converted);
    out += limit;
    i += limit;
    carry = (fullLeads >> 15) & 1;
  }
  if (kCheck && sd::Mask(shiftOuts) != 0) return stop();
#endif
  // Where the bytes that no block has tested begin: at a character's start.
  const std::size_t untested = i - carry;
  while (sw::kEnabled && i < end && i + 8 <= n) {
    const std::uint64_t w = detail::Load64(s + i);
    const std::uint64_t high = w & sw::kHighs;
    if (high == 0) {  // carry is 0: it would need a first byte 0xA1-0xFE here
      detail::Store64(out, w);
      out += 8;
      i += 8;
      continue;
    }
    // The lowest flag of HasByte is exact.
    const std::uint64_t kana = detail::HasByte(w, 0x8E);
    const unsigned limit = kana ? static_cast<unsigned>(std::countr_zero(kana)) / 8 : 8;
    if (limit == 0) {  // carry is 0: 0x8E ends no pair
      i = EucToSjisUnit(s, n, i, out);
      continue;
    }
    const unsigned inBlock = (1u << limit) - 1;
    const std::uint8_t after = limit == 8 ? ByteAt(s, n, i + 8) : 0;
    const unsigned pairBytes = sw::BitMask(sw::InRange<0xA1, 0xFE>(w)) & inBlock;
    const unsigned pairBytesOn = pairBytes | (InRange(after, 0xA1, 0xFE) ? 0x100u : 0u);
    const unsigned leads = sw::RunLeads(pairBytes & ~carry);
    const unsigned trails = pairBytes & ~leads;
    const unsigned fullLeads = leads & (pairBytesOn >> 1);
    const unsigned question = sw::BitMask(high) & inBlock & ~fullLeads & ~trails;
    const std::uint64_t previous = (w << 8) | (carry ? s[i - 1] : 0);
    const std::uint64_t converted = (w & ~sw::kSpread[sw::BitMask(high)]) |
                                    (sw::JisLeadsToSjis(w) & sw::kSpread[fullLeads]) |
                                    (sw::JisTrailsToSjis(w, previous) & sw::kSpread[trails]) |
                                    (sw::Splat(kQuestion) & sw::kSpread[question]);
    detail::Store64(out, converted);
    out += limit;
    i += limit;
    carry = (fullLeads >> 7) & 1;
  }
  if (carry) {  // the second byte of the pair that the last block began
    *out++ = detail::JisTrailToSjis(s[i - 1] & 0x7F, s[i] & 0x7F);
    ++i;
  }
  while (i < end) i = EucToSjisUnit(s, n, i, out);
  if (kCheck && i > untested) {
    const std::string_view rest(reinterpret_cast<const char*>(s) + untested, i - untested);
    if (!ReadsWhole(rest, ccEuc) || rest.find('\x8F') != std::string_view::npos ||
        rest.find('\x0E') != std::string_view::npos) {
      *clean = false;
    }
  }
  output = out;
  return i;
}

}  // namespace

std::string EucToSjis(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  // No character grows, and the output never gets ahead of the input, so a
  // block's 16 bytes always fit.
  std::string result(n, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;
  EucToSjisPart<false>(s, n, 0, n, out);
  result.resize(static_cast<std::size_t>(out - begin));
  return result;
}

// A part at a time into a buffer that stays in the processor's cache, then
// copied to the text's own bytes, which the converted text never overtakes:
// the conversion touches no fresh memory at all. With kCheck, each part is
// tested as it is converted, and the pass stops before the first part that
// does not read whole, leaving it and the rest as they were.
template <bool kCheck>
EucWholeInPlace EucPartsInPlace(char* text, std::size_t size) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text);
  constexpr std::size_t kPart = 16 * 1024;
  // A part may run past its end by a block and a character, and a block
  // stores 16 bytes.
  std::uint8_t buffer[kPart + 64];
  EucWholeInPlace done;
  while (done.read < size) {
    std::uint8_t* out = buffer;
    bool clean = true;
    const std::size_t next = EucToSjisPart<kCheck>(
        s, size, done.read, std::min(size, done.read + kPart), out, kCheck ? &clean : nullptr);
    if (!clean) return done;
    const auto length = static_cast<std::size_t>(out - buffer);
    std::memcpy(text + done.written, buffer, length);
    done.written += length;
    done.read = next;
  }
  done.whole = true;
  return done;
}

std::size_t EucToSjisInPlace(char* text, std::size_t size) {
  return EucPartsInPlace<false>(text, size).written;
}

EucWholeInPlace EucToSjisWholeInPlace(char* text, std::size_t size) {
  return EucPartsInPlace<true>(text, size);
}

std::string EucToSjisInPlace(std::string&& text) {
  std::string owned = std::move(text);
  owned.resize(EucToSjisInPlace(owned.data(), owned.size()));
  return owned;
}

namespace {

// SjisToEuc as EucToSjis's blocks; here a half-width kana (a byte 0xA1-0xDF
// that is no second byte) doubles, so a block ends before one.
//
// Converts from i up to end or a little past it (a block or a character that
// starts before end is converted whole); returns the next position. A part
// passes nothing to the next, so where it ends changes nothing in the result.
std::size_t SjisToEucPart(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t end,
                          std::uint8_t*& output) {
  namespace sw = detail::swar;
  std::uint8_t* out = output;  // a copy that the stores through it cannot change
  unsigned carry = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  // The same as the eight-byte blocks below, sixteen bytes wide. The byte after
  // the block is read, so it must lie inside the text.
  namespace sd = detail::simd;
  const std::size_t blocksEnd = n >= 17 ? std::min(end, n - 16) : 0;  // i + 17 <= n
  while (i < blocksEnd) {
    const sd::V v = sd::Load(s + i);
    const unsigned high = sd::Mask(v);
    if (high == 0 && carry == 0) {
      sd::Store(out, v);
      out += 16;
      i += 16;
      continue;
    }
    const sd::V next = sd::Load(s + i + 1);
    const std::uint8_t after = s[i + 16];
    const unsigned leadClass =
        sd::Mask(_mm_or_si128(sd::InRange<0x81, 0xA0>(v), sd::InRange<0xE0, 0xEF>(v)));
    const unsigned trailClass =
        sd::Mask(sd::InRange<0x40, 0xFC>(v)) | (InRange(after, 0x40, 0xFC) ? 0x10000u : 0u);
    const unsigned leads = sd::RunLeads16(leadClass & ~carry);
    const unsigned trails = (((leads << 1) & trailClass) | carry) & 0xFFFF;
    const unsigned kana = sd::Mask(sd::InRange<0xA1, 0xDF>(v)) & ~trails;
    const unsigned limit = kana ? static_cast<unsigned>(std::countr_zero(kana)) : 16;
    if (limit == 0) {  // carry is 0, or the kana would be a second byte
      do {
        i = SjisToEucUnit(s, n, i, out);
      } while (i < end && InRange(s[i], 0xA1, 0xDF));  // a long run stays in its part
      continue;
    }
    const unsigned inBlock = (1u << limit) - 1;
    const unsigned fullLeads = leads & (trailClass >> 1) & inBlock;
    const unsigned question = high & inBlock & ~fullLeads & ~trails;

    const sd::V highBit = sd::Splat(0x80);
    // SjisLeadToJis for the first bytes 0x81-0xA0 and 0xE0-0xEF: twice their low
    // six bits plus 0x1F, one more when the second byte is 0x9F or above.
    const sd::V low6 = _mm_and_si128(v, sd::Splat(0x3F));
    const sd::V lead =
        _mm_or_si128(_mm_sub_epi8(_mm_add_epi8(_mm_add_epi8(low6, low6), sd::Splat(0x1F)),
                                  sd::AtLeast<0x9F>(next)),
                     highBit);
    // SjisTrailToJis: less 0x1F, 0x20 from 0x80 on, 0x7E from 0x9F on.
    const sd::V trail = _mm_or_si128(
        _mm_sub_epi8(_mm_add_epi8(_mm_sub_epi8(v, sd::Splat(0x1F)), sd::AtLeast<0x80>(v)),
                     _mm_and_si128(sd::AtLeast<0x9F>(v), sd::Splat(0x5E))),
        highBit);
    sd::V converted = sd::Select(sd::Spread(fullLeads), lead, v);
    converted = sd::Select(sd::Spread(trails & inBlock), trail, converted);
    converted = sd::Select(sd::Spread(question), sd::Splat(kQuestion), converted);
    sd::Store(out, converted);
    out += limit;
    i += limit;
    carry = limit == 16 ? (fullLeads >> 15) & 1 : 0;
  }
#endif
  const std::size_t wordsEnd = n >= 8 ? std::min(end, n - 7) : 0;  // i + 8 <= n
  while (sw::kEnabled && i < wordsEnd) {
    const std::uint64_t w = detail::Load64(s + i);
    const std::uint64_t high = w & sw::kHighs;
    if (high == 0 && carry == 0) {
      detail::Store64(out, w);
      out += 8;
      i += 8;
      continue;
    }
    const std::uint8_t after = ByteAt(s, n, i + 8);
    const unsigned leadClass = sw::BitMask(sw::InRange<0x81, 0xA0>(w) | sw::InRange<0xE0, 0xEF>(w));
    const unsigned trailClass =
        sw::BitMask(sw::InRange<0x40, 0xFC>(w)) | (InRange(after, 0x40, 0xFC) ? 0x100u : 0u);
    const unsigned leads = sw::RunLeads(leadClass & ~carry);
    const unsigned trails = (((leads << 1) & trailClass) | carry) & 0xFF;
    // The block ends before the first half-width kana, which goes byte by byte.
    // The byte before it cannot be a first byte, or the kana would be its second.
    const unsigned kana = sw::BitMask(sw::InRange<0xA1, 0xDF>(w)) & ~trails;
    const unsigned limit = kana ? static_cast<unsigned>(std::countr_zero(kana)) : 8;
    if (limit == 0) {  // carry is 0, or the kana would be a second byte
      i = SjisToEucUnit(s, n, i, out);
      continue;
    }
    const unsigned inBlock = (1u << limit) - 1;
    const unsigned fullLeads = leads & (trailClass >> 1) & inBlock;
    const unsigned highBits = sw::BitMask(high) & inBlock;
    const unsigned question = highBits & ~fullLeads & ~trails;
    const std::uint64_t next = (w >> 8) | (std::uint64_t{after} << 56);
    const std::uint64_t converted =
        (w & ~sw::kSpread[highBits | trails]) |
        ((sw::SjisLeadsToJis(w, next) | sw::kHighs) & sw::kSpread[fullLeads]) |
        ((sw::SjisTrailsToJis(w) | sw::kHighs) & sw::kSpread[trails & inBlock]) |
        (sw::Splat(kQuestion) & sw::kSpread[question]);
    detail::Store64(out, converted);
    out += limit;
    i += limit;
    carry = limit == 8 ? (fullLeads >> 7) & 1 : 0;
  }
  if (carry) {  // the second byte of the pair that the part's last block began
    *out++ = detail::SjisTrailToJis(s[i]) | 0x80;
    ++i;
  }
  while (i < end) i = SjisToEucUnit(s, n, i, out);
  output = out;
  return i;
}

}  // namespace

// The result is reserved once for the longest text it can become but grown a
// part at a time: the zeros of each growth are still in the cache when the
// conversion overwrites them, and the pages of the reserve that the text never
// reaches are never touched.
void SjisToEuc(std::string_view text, std::string& result) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  result.clear();
  result.reserve(EucRoom(n + kPartOverrun));  // nothing when the caller made the room
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = std::min(n, i + kPartBytes);
    const std::size_t needed = kept + EucRoom(end - i + kPartOverrun);
    if (needed > result.size()) result.resize(needed);
    auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
    std::uint8_t* out = begin + kept;
    i = SjisToEucPart(s, n, i, end, out);
    kept = static_cast<std::size_t>(out - begin);
  }
  result.resize(kept);
}

std::string SjisToEuc(std::string_view text) {
  std::string result;
  SjisToEuc(text, result);
  return result;
}

std::size_t SjisToEucRoom(std::size_t bytes) {
  return EucRoom(bytes + kPartOverrun);
}

}  // namespace yomiku::jconvert
