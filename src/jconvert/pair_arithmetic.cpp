// The byte-pair arithmetic and the half-width katakana helpers, out of line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/kernels.h"

namespace yomiku::jconvert {

// Wraps the detail kernels for callers holding one byte pair or one half-width katakana, returning
// two bytes by value. Shift_JIS reaches EUC through JIS, since the two differ only in bit 7 of
// both bytes.
std::array<std::uint8_t, 2> JisPairToSjis(std::uint8_t j1, std::uint8_t j2) {
  return {detail::JisLeadToSjis(j1), detail::JisTrailToSjis(j1, j2)};
}

std::array<std::uint8_t, 2> SjisPairToJis(std::uint8_t s1, std::uint8_t s2) {
  return {detail::SjisLeadToJis(s1, s2), detail::SjisTrailToJis(s2)};
}

// 82 A0 becomes JIS 24 22, then A4 A2.
std::array<std::uint8_t, 2> SjisPairToEuc(std::uint8_t s1, std::uint8_t s2) {
  const auto jis = SjisPairToJis(s1, s2);
  return {static_cast<std::uint8_t>(jis[0] | 0x80), static_cast<std::uint8_t>(jis[1] | 0x80)};
}

std::array<std::uint8_t, 2> SjisKanaToJis(std::string_view text, std::size_t& position) {
  std::array<std::uint8_t, 2> out{};
  // The kernel returns how far it read, so repeated calls walk through the text.
  position += detail::SjisKana(detail::Bytes(text), text.size(), position, out.data());
  return out;
}

std::array<std::uint8_t, 2> EucKanaToJis(std::string_view text, std::size_t& position) {
  std::array<std::uint8_t, 2> out{};
  position += detail::EucKana(detail::Bytes(text), text.size(), position, out.data());
  return out;
}

}  // namespace yomiku::jconvert
