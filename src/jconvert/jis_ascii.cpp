// DetectJisAscii, DetectJisKana, DetectJisPlane and HoldsJisSupplementary.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"
#include "jconvert/simd.h"

namespace yomiku::jconvert {
namespace {

// The first place at or after from where the bytes a b c stand, or n. A JIS
// dictionary holds an ESC every few bytes, so a search that stops at each of
// them (string_view::find, memmem) takes as long as the conversion itself;
// this compares sixteen places at once.
std::size_t Find3(const std::uint8_t* s, std::size_t n, std::size_t from, std::uint8_t a,
                  std::uint8_t b, std::uint8_t c) {
  std::size_t k = from;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  for (; k + 18 <= n; k += 16) {
    const sd::V hit = _mm_and_si128(
        _mm_and_si128(sd::Equal(sd::Load(s + k), a), sd::Equal(sd::Load(s + k + 1), b)),
        sd::Equal(sd::Load(s + k + 2), c));
    if (const unsigned mask = sd::Mask(hit); mask != 0) {
      return k + static_cast<unsigned>(std::countr_zero(mask));
    }
  }
#endif
  for (; k + 2 < n; ++k) {
    if (s[k] == a && s[k + 1] == b && s[k + 2] == c) return k;
  }
  return n;
}

}  // namespace

JisAscii DetectJisAscii(std::string_view jis) {
  for (std::size_t at = jis.find("\x1B("); at != std::string_view::npos;
       at = jis.find("\x1B(", at + 1)) {
    if (at + 2 >= jis.size()) break;
    if (jis[at + 2] == 'B') return JisAscii::Ascii;
    if (jis[at + 2] == 'J') return JisAscii::Roman;
  }
  return JisAscii::Ascii;
}

std::size_t FindJisKanaEscape(std::string_view jis) {
  return Find3(detail::Bytes(jis), jis.size(), 0, detail::kEsc, 0x28, 0x49);
}

JisKana DetectJisKana(std::string_view jis) {
  const std::size_t escape = FindJisKanaEscape(jis);
  return std::memchr(jis.data(), 0x0E, escape) != nullptr ? JisKana::ShiftOut : JisKana::Escape;
}

JisPlane DetectJisPlane(std::string_view jis) {
  const std::uint8_t* s = detail::Bytes(jis);
  const std::size_t n = jis.size();
  bool x0212 = false, x0213 = false;
  for (std::size_t at = Find3(s, n, 0, detail::kEsc, 0x24, 0x28); at + 3 < n;
       at = Find3(s, n, at + 1, detail::kEsc, 0x24, 0x28)) {
    x0212 = x0212 || s[at + 3] == 0x44;
    x0213 = x0213 || s[at + 3] == 0x50;
  }
  if (x0212 == x0213) return JisPlane::ByRow;
  return x0212 ? JisPlane::X0212 : JisPlane::X0213;
}

bool HoldsJisSupplementary(std::string_view jis) {
  const std::uint8_t* s = detail::Bytes(jis);
  const std::size_t n = jis.size();
  for (std::size_t at = Find3(s, n, 0, detail::kEsc, 0x24, 0x28); at + 3 < n;
       at = Find3(s, n, at + 1, detail::kEsc, 0x24, 0x28)) {
    if (s[at + 3] == 0x44 || s[at + 3] == 0x50) return true;
  }
  return false;
}

}  // namespace yomiku::jconvert
