// EucToSjis and SjisToEuc: the two converters that check their input and write
// "?" for bytes that form no character of its code. Each allocates its result
// once at the longest size it can reach (n and 2n bytes) and cuts it to length.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"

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
    } else if ((b >= 0x81 && b <= 0xA0) || (b >= 0xE0 && b <= 0xEA)) {
      t[b] = kSjisPair;
    } else {
      t[b] = kSjisBad;  // 0x80, 0xEB-0xFF
    }
  }
  return t;
}

constexpr std::array<std::uint8_t, 256> kSjisLeadClasses = MakeSjisLeadClasses();

}  // namespace

std::string EucToSjis(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  std::string result(n, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;

  std::size_t i = 0;
  while (i < n) {
    while (i + 8 <= n) {
      const std::uint64_t w = detail::Load64(s + i);
      if ((w & detail::kHighs) != 0) break;
      detail::Store64(out, w);
      out += 8;
      i += 8;
    }
    if (i >= n) break;
    const std::uint8_t a = s[i];
    if (a <= 0x7F) {
      *out++ = a;
      i += 1;
    } else if (InRange(a, 0xA1, 0xFE)) {
      const std::uint8_t c = ByteAt(s, n, i + 1);
      if (InRange(c, 0xA1, 0xFE)) {
        detail::WriteJisPairAsSjis(out, a & 0x7F, c & 0x7F);
        out += 2;
        i += 2;
      } else {
        *out++ = kQuestion;  // c is examined again as a first byte
        i += 1;
      }
    } else if (a == 0x8E) {
      const std::uint8_t c = ByteAt(s, n, i + 1);
      *out++ = InRange(c, 0xA1, 0xDF) ? c : kQuestion;
      i += 2;  // the byte after 0x8E is consumed either way
    } else {
      *out++ = kQuestion;  // 0x80-0xA0 other than 0x8E, and 0xFF
      i += 1;
    }
  }
  result.resize(static_cast<std::size_t>(out - begin));
  return result;
}

std::string SjisToEuc(std::string_view text) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  std::string result(2 * n, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;

  std::size_t i = 0;
  while (i < n) {
    while (i + 8 <= n) {
      const std::uint64_t w = detail::Load64(s + i);
      if ((w & detail::kHighs) != 0) break;
      detail::Store64(out, w);
      out += 8;
      i += 8;
    }
    if (i >= n) break;
    const std::uint8_t a = s[i];
    switch (kSjisLeadClasses[a]) {
      case kSjisSeven:
        *out++ = a;
        i += 1;
        break;
      case kSjisKana:
        out[0] = 0x8E;
        out[1] = a;
        out += 2;
        i += 1;
        break;
      case kSjisPair: {
        const std::uint8_t c = ByteAt(s, n, i + 1);
        if (InRange(c, 0x40, 0xFC)) {
          detail::WriteSjisPairAsJis(out, a, c, 0x80);
          out += 2;
          i += 2;
        } else {
          *out++ = kQuestion;
          i += 1;
        }
        break;
      }
      default:
        *out++ = kQuestion;
        i += 1;
        break;
    }
  }
  result.resize(static_cast<std::size_t>(out - begin));
  return result;
}

}  // namespace yomiku::jconvert
