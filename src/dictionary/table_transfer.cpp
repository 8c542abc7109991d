/*
 * Each two-byte code in the list's lines is resolved to a character under the first table, then to
 * the code that character has, or is newly given, in the second. MoveIntoTable walks the lines and
 * asks one Mapper, which keeps its answers for the whole call. If a code throws midway, lines
 * already put back stay rewritten.
 */
#include "dictionary/table_transfer.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/unicode.h"
#include "platform/errors.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

namespace {

// The character a code stands for under table; 0 when it stands for none.
char32_t meaning(const CharTable& table, std::uint16_t code) {
  // The table's own entry goes before the standard mapping, so a doubly mapped code is read in the
  // form this table gives it.
  const char32_t c = table.characterOf(code);
  return c != 0 ? c : jc::SjisCodeToUnicode(code);
}

class Mapper {
 public:
  Mapper(const CharTable& from, CharTable& into) : from_(from), into_(into) {}

  std::uint16_t map(std::uint16_t code) {
    std::uint32_t& known = done_[code];
    if (known == kUnknown) known = find(code);
    return static_cast<std::uint16_t>(known);
  }

 private:
  std::uint16_t find(std::uint16_t code) {
    const char32_t c = meaning(from_, code);
    if (c == 0) {
      if (into_.characterOf(code) == 0) return code;
      throw CodeClash(code);
    }
    // Keeping the code comes first, so a line changes only where the meanings differ. If 0xF040 is
    // X in from but Y in into, and into has X at 0xF041, the answer is 0xF041.
    if (meaning(into_, code) == c) return code;
    if (const std::optional<std::uint16_t> given = into_.codeOf(c)) return *given;
    // The usual code of c, unless into gives that code to another character.
    if (const std::uint16_t usual = jc::UnicodeToSjisCode(c);
        usual > 0xFF && meaning(into_, usual) == c) {
      // Codes up to 0xFF are excluded because the caller overwrites exactly two bytes.
      return usual;
    }
    if (const std::optional<std::uint16_t> fresh = into_.assign(c)) return *fresh;
    throw CharTableFull(into_.size() + 1, into_.codesInAll());
  }

  static platform::EConvertError CodeClash(std::uint16_t code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
    return platform::EConvertError(platform::FormatMessage(
        u8"文字コード %s は文字を持たず、取り込み先の辞書では別の文字に使われているので取り込めません"_sjis,
        hex));
  }

  const CharTable& from_;
  CharTable& into_;
  // Every code's answer once found: a dictionary has a few thousand codes
  // and a million characters.
  static constexpr std::uint32_t kUnknown = 0x10000;
  // The unknown mark lies just above the 16-bit range, so it cannot collide with an answer.
  std::vector<std::uint32_t> done_ = std::vector<std::uint32_t>(0x10000, kUnknown);
};

}  // namespace

void MoveIntoTable(EntryList& list, const CharTable& from, CharTable& into) {
  if (from.empty() && into.empty()) return;
  Mapper mapper(from, into);
  std::string rewritten;
  for (std::int32_t i = 0; i < list.count(); ++i) {
    const std::string_view line = list.line(i);
    bool changed = false;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      const auto lead = static_cast<unsigned char>(line[k]);
      if (!jconvert::IsSjisLeadByte(lead)) continue;
      const auto code =
          static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(line[k + 1]));
      const std::uint16_t mapped = mapper.map(code);
      if (mapped != code) {
        if (!changed) rewritten.assign(line);
        changed = true;
        rewritten[k] = static_cast<char>(mapped >> 8);
        rewritten[k + 1] = static_cast<char>(mapped & 0xFF);
      }
      // Steps over the second byte, which may itself lie in the lead-byte range.
      ++k;
    }
    if (changed) list.put(i, rewritten);
  }
}

}  // namespace yomiku::dictionary
