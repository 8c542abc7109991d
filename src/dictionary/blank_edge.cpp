#include "dictionary/blank_edge.h"

#include "jconvert/jconvert.h"

#include <cstddef>

namespace yomiku::dictionary {
namespace {

constexpr unsigned char kFullWidthLead = 0x81;
constexpr unsigned char kFullWidthTrail = 0x40;

// The length of the character at text[i]: a lead byte with a byte after it
// makes two, anything else (a lead byte at the very end included) one.
std::size_t charLength(std::string_view text, std::size_t i) {
  return jconvert::IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                              : 1;
}

bool isFullWidthSpaceAt(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == kFullWidthLead &&
         static_cast<unsigned char>(text[i + 1]) == kFullWidthTrail;
}

}  // namespace

bool ContainsBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += charLength(text, i)) {
    if (text[i] == ' ' || isFullWidthSpaceAt(text, i)) return true;
  }
  return false;
}

bool IsBlankEdged(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ' || isFullWidthSpaceAt(text, 0)) return true;
  const std::size_t n = text.size();
  if (n < 2 || !isFullWidthSpaceAt(text, n - 2)) return false;
  // Most words end in anything but 0x81 0x40, so the walk is rarely needed.
  std::size_t i = 0;
  while (i + charLength(text, i) < n) i += charLength(text, i);
  return i == n - 2;
}

}  // namespace yomiku::dictionary
