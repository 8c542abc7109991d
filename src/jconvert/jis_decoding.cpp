// JisToEuc and JisToSjis: reading ISO-2022-JP text.
//
// An escape sequence is ESC and the two bytes after it, whatever they are; the
// first of them selects the mode ($ two-byte, ( one-byte, anything else keeps
// it). The byte right after a sequence is converted as a character of the new
// mode even when it is ESC, so a sequence that directly follows another one is
// not recognised.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"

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

}  // namespace

std::string JisToEuc(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  std::string result(n, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;

  bool twoByte = false;
  std::size_t i = 0;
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
