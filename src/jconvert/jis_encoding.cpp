// EucToJis and SjisToJis: writing ISO-2022-JP text.
//
// The converters write ESC $ B before a byte above 0x7F met in one-byte mode and
// ESC ( J (JIS X 0201 Roman) before any byte up to 0x7F met in two-byte mode.
// Nothing is written after the last byte, so a text that ends in two-byte mode
// stays there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"

namespace yomiku::jconvert {
namespace {

using detail::ByteAt;

constexpr std::uint8_t kToTwoByte[3] = {0x1B, 0x24, 0x42};  // ESC $ B
constexpr std::uint8_t kToOneByte[3] = {0x1B, 0x28, 0x4A};  // ESC ( J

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

// The converter for one source code: `unit` converts the character that starts
// at i (its first byte above 0x7F), writes two bytes and returns the next i.
template <typename Unit>
std::string ToJis(std::string_view text, std::size_t bound, Unit unit) {
  const std::uint8_t* s = detail::Bytes(text);
  const std::size_t n = text.size();
  std::string result(bound, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* out = begin;

  std::size_t i = 0;
  while (i < n) {
    i = CopySevenBitRun(s, n, i, out);
    if (i >= n) break;
    out = Put3(out, kToTwoByte);
    do {
      i = unit(s, n, i, out);
      out += 2;
    } while (i < n && s[i] > 0x7F);
    if (i >= n) break;
    out = Put3(out, kToOneByte);
  }
  result.resize(static_cast<std::size_t>(out - begin));
  return result;
}

}  // namespace

std::string EucToJis(std::string_view text) {
  // Worst case: a byte up to 0x7F and a pair in turn, each with its escape
  // sequence (9 bytes for 3), and a last lead byte paired with the 0 after the text.
  const std::size_t bound = 3 * text.size() + 8;
  return ToJis(text, bound,
               [](const std::uint8_t* s, std::size_t n, std::size_t i, std::uint8_t* out) {
                 const std::uint8_t b = s[i];
                 if (b == 0x8E) return i + detail::EucKana(s, n, i, out);
                 out[0] = b & 0x7F;
                 out[1] = ByteAt(s, n, i + 1) & 0x7F;
                 return i + 2;
               });
}

std::string SjisToJis(std::string_view text) {
  // Worst case: a byte up to 0x7F and a one-byte kana in turn, each with its
  // escape sequence (9 bytes for 2).
  const std::size_t n = text.size();
  const std::size_t bound = 4 * n + n / 2 + 8;
  return ToJis(text, bound,
               [](const std::uint8_t* s, std::size_t n, std::size_t i, std::uint8_t* out) {
                 const std::uint8_t b = s[i];
                 if (b >= 0xA1 && b <= 0xDF) return i + detail::SjisKana(s, n, i, out);
                 detail::WriteSjisPairAsJis(out, b, ByteAt(s, n, i + 1), 0);
                 return i + 2;
               });
}

}  // namespace yomiku::jconvert
