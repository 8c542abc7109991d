/*
 * Hands out codes from one fixed list, built on first use, and records each pairing in both
 * directions, in byCode_ and byChar_. nextFree_ is a cursor into that list and reserved_ marks
 * codes to pass over, so a reservation has to come before assign reaches its code. additionSince
 * captures a change as pairs plus two cursor positions, which takeBack and makeAgain then undo and
 * redo.
 */
#include "dictionary/char_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/unicode.h"

namespace yomiku::dictionary {
namespace {

// The free codes in the order they are given out: the user-defined area, then
// every two-byte code that the Windows code page (and so JIS X 0208) leaves
// unassigned, then (where allowed) the IBM extensions.
constexpr std::uint16_t kIbmFirst = 0xFA40, kIbmLast = 0xFC4B;

const std::vector<std::uint16_t>& FreeCodes() {
  static const std::vector<std::uint16_t> codes = [] {
    std::vector<std::uint16_t> out;
    for (unsigned lead = 0xF0; lead <= 0xF9; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (jconvert::IsSjisTrailByte(trail))
          out.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      // A0-DF are not lead bytes, and F0-F9 were listed above, so they must not enter a second
      // time.
      if ((lead >= 0xA0 && lead <= 0xDF) || (lead >= 0xF0 && lead <= 0xF9)) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
        if (jconvert::IsSjisTrailByte(trail) && jconvert::SjisCodeToUnicode(code) == 0)
          out.push_back(code);
      }
    }
    // These have to stay last: capacity cuts them off the end by count, so assign stops short of
    // them unless ibmCodes_ is set.
    for (unsigned code = kIbmFirst; code <= kIbmLast; ++code) {
      if (jconvert::IsSjisTrailByte(code & 0xFF)) out.push_back(static_cast<std::uint16_t>(code));
    }
    return out;
  }();
  return codes;
}

const std::vector<bool>& FreeCodeSet() {
  static const std::vector<bool> set = [] {
    std::vector<bool> s(0x10000);
    for (const std::uint16_t code : FreeCodes()) s[code] = true;
    return s;
  }();
  return set;
}

// Must use the same range and test as the last loop of FreeCodes, since capacity subtracts this
// count: 188 + 188 + 12 = 388 for leads FA, FB and FC.
std::size_t IbmCodes() {
  static const std::size_t count = [] {
    std::size_t n = 0;
    for (unsigned code = kIbmFirst; code <= kIbmLast; ++code)
      n += jconvert::IsSjisTrailByte(code & 0xFF) ? 1 : 0;
    return n;
  }();
  return count;
}

}  // namespace

std::size_t CharTable::capacity() {
  return FreeCodes().size() - IbmCodes();
}

std::size_t CharTable::codesInAll() const {
  return ibmCodes_ ? FreeCodes().size() : capacity();
}

bool CharTable::isFreeCode(std::uint16_t code) {
  return FreeCodeSet()[code];
}

std::optional<std::uint16_t> CharTable::codeOf(char32_t c) const {
  const auto found = byChar_.find(c);
  if (found == byChar_.end()) return std::nullopt;
  return found->second;
}

void CharTable::allocate() {
  if (byCode_.empty()) byCode_.assign(0x10000, 0);
}

std::optional<std::uint16_t> CharTable::assign(char32_t c) {
  const std::vector<std::uint16_t>& codes = FreeCodes();
  const std::size_t end = codesInAll();
  while (nextFree_ < end) {
    // The cursor moves past reserved codes too: in a new table with F040 reserved, the first call
    // returns F041 and leaves nextFree_ at 2.
    const std::uint16_t code = codes[nextFree_++];
    if (!reserved_.empty() && reserved_[code]) continue;
    allocate();
    byCode_[code] = c;
    byChar_.emplace(c, code);
    return code;
  }
  return std::nullopt;
}

void CharTable::setCharacter(std::uint16_t code, char32_t c) {
  allocate();
  byCode_[code] = c;
  byChar_.emplace(c, code);
}

std::vector<std::pair<std::uint16_t, char32_t>> CharTable::entries() const {
  std::vector<std::pair<std::uint16_t, char32_t>> out;
  out.reserve(byChar_.size());
  for (const auto& [c, code] : byChar_) out.emplace_back(code, c);
  return out;
}

void CharTable::replaceEntries(const std::vector<std::pair<std::uint16_t, char32_t>>& entries) {
  // byChar_ tells which cells are set, so this comes before the clear and spares wiping all 65536.
  for (const auto& [c, code] : byChar_) byCode_[code] = 0;
  byChar_.clear();
  for (const auto& [code, c] : entries) setCharacter(code, c);
}

CharTable::Addition CharTable::additionSince(const CharTable& before) const {
  Addition addition;
  for (const auto& [c, code] : byChar_) {
    // An empty optional differs from any code, so this catches new characters as well as those
    // whose code changed.
    if (before.codeOf(c) != code) addition.entries.emplace_back(code, c);
  }
  addition.nextFreeBefore = before.nextFree_;
  addition.nextFreeAfter = nextFree_;
  return addition;
}

void CharTable::takeBack(const Addition& addition) {
  for (const auto& [code, c] : addition.entries) {
    if (const auto found = byChar_.find(c); found != byChar_.end() && found->second == code) {
      byChar_.erase(found);
      byCode_[code] = 0;
    }
  }
  // With a cursor of 5 before and 8 after, 8 now goes back to 5; at 9 something was given out
  // later, so it stays.
  if (nextFree_ == addition.nextFreeAfter) nextFree_ = addition.nextFreeBefore;
}

void CharTable::makeAgain(const Addition& addition) {
  for (const auto& [code, c] : addition.entries) {
    allocate();
    // Both old pairings go first, the code's other character and then the character's other code,
    // or the two maps would contradict each other.
    if (const char32_t other = byCode_[code]; other != 0 && other != c) byChar_.erase(other);
    if (const auto found = byChar_.find(c); found != byChar_.end() && found->second != code) {
      byCode_[found->second] = 0;
      byChar_.erase(found);
    }
    byCode_[code] = c;
    byChar_[c] = code;
  }
  nextFree_ = std::max(nextFree_, addition.nextFreeAfter);
}

void CharTable::reserve(std::uint16_t code) {
  // assign takes codes from the free list alone, so marking any other would only cost memory.
  if (!isFreeCode(code)) return;
  if (reserved_.empty()) reserved_.assign(0x10000, false);
  reserved_[code] = true;
}

// The pieces are joined as Shift_JIS bytes, so fileForMessage must already be in that code.
std::string CharTableFullMessage(const CharTableFull& full, std::string_view fileForMessage) {
  using namespace yomiku::literals;
  std::string message(u8"ファイル "_sjis);
  message += fileForMessage;
  message += u8" にはShift_JISにない文字が "_sjis;
  message += std::to_string(full.needed);
  message += u8" 種類あり、割り当てられるのは "_sjis;
  message += std::to_string(full.fit);
  message += u8" 種類までなので読み込めません"_sjis;
  return message;
}

}  // namespace yomiku::dictionary
