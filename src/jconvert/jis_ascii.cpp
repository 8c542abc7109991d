// DetectJisAscii and DetectJisKana.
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

// The first ESC ( I of s, or n. A JIS dictionary holds an ESC every few
// bytes, so a search that stops at each of them (string_view::find, memmem)
// takes as long as the conversion itself; this compares sixteen places at once.
std::size_t FindKanaEscape(const std::uint8_t* s, std::size_t n) {
  std::size_t k = 0;
#if defined(YOMIKU_JCONVERT_SSE2)
  namespace sd = detail::simd;
  for (; k + 18 <= n; k += 16) {
    const sd::V hit = _mm_and_si128(_mm_and_si128(sd::Equal(sd::Load(s + k), detail::kEsc),
                                                  sd::Equal(sd::Load(s + k + 1), 0x28)),
                                    sd::Equal(sd::Load(s + k + 2), 0x49));
    if (const unsigned mask = sd::Mask(hit); mask != 0) {
      return k + static_cast<unsigned>(std::countr_zero(mask));
    }
  }
#endif
  for (; k + 2 < n; ++k) {
    if (s[k] == detail::kEsc && s[k + 1] == 0x28 && s[k + 2] == 0x49) return k;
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

JisKana DetectJisKana(std::string_view jis) {
  const std::size_t escape = FindKanaEscape(detail::Bytes(jis), jis.size());
  return std::memchr(jis.data(), 0x0E, escape) != nullptr ? JisKana::ShiftOut : JisKana::Escape;
}

}  // namespace yomiku::jconvert
