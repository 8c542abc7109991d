// Unicode beside Shift_JIS: the UTF-8 form of a file (its byte-order mark, its
// validity, whether a file is UTF-8 at all) and the mapping between the
// program's two-byte Shift_JIS codes and Unicode characters. Standard library
// only; no function fails on any input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"
#include "jconvert/utf8_validation.h"

namespace yomiku::jconvert {

// Appended after the codes of jconvert.h: the settings file stores these
// numbers.
constexpr std::int32_t ccUtf8 = 7;

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline bool HasUtf8Bom(std::string_view text) {
  return text.starts_with(kUtf8Bom);
}

// Whether text is well-formed UTF-8: no overlong form, no surrogate, nothing
// above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// The portable model of IsValidUtf8, one character at a time (for tests and
// benchmarks).
bool IsValidUtf8Scalar(std::string_view text);

// A file is UTF-8 when it is valid UTF-8 and either begins with the byte-order
// mark or holds at least one multi-byte sequence, and does not look binary the
// way DetectCharCode judges it (a control byte below 0x08 in its first
// BinaryScanLength bytes). A file with a mark but broken sequences is left to
// DetectCharCode, which keeps its bytes as they are.
bool IsUtf8Text(std::string_view text);
// The same for a text whose ScanUtf8 was made beforehand (for instance on
// pieces of it, each cut after a line break, which ends every character of
// well-formed UTF-8 and stands in none).
bool IsUtf8Text(std::string_view text, const Utf8Scan& scan);

// DetectCharCode with UTF-8 in front of it: ccUtf8 when IsUtf8Text, else
// exactly what DetectCharCode decides.
std::int32_t DetectFileCharCode(std::string_view text);

// The character of a two-byte Shift_JIS code (lead 0x81-0x9F or 0xE0-0xFC),
// 0 when the code has none. The seven codes where nkf and the Windows code
// page disagree give nkf's form (U+301C for 81 60).
char32_t SjisCodeToUnicode(std::uint16_t code);

// The Shift_JIS code of a character: a byte for ASCII and the half-width
// katakana, two bytes (lead << 8 | trail) for the rest, 0 when there is none.
// Both forms of a doubly mapped code lead to it (U+301C and U+FF5E to 81 60).
std::uint16_t UnicodeToSjisCode(char32_t c);

// For the seven doubly mapped codes, the Windows code page's form (U+FF5E for
// 81 60); 0 for every other code.
char32_t SjisCodeWindowsForm(std::uint16_t code);

// The character of EUC-JP's three-byte 0x8F b2 b3: JIS X 0213 plane 2 in the
// rows that plane uses, JIS X 0212 in the others; 0 when there is none.
char32_t EucPlane2ToUnicode(std::uint8_t b2, std::uint8_t b3);

// The two bytes after 0x8F (b2 << 8 | b3) that stand for c, 0 when none do.
std::uint16_t UnicodeToEucPlane2(char32_t c);

// For a two-byte code the Windows code page leaves unassigned, what JIS X
// 0213 plane 1 has there in Shift_JIS-2004 (as the plane-1 characters of an
// EUC-JIS-2004 file arrive): a character, or a base and its combining mark;
// empty when there is nothing. What the window shows for such a code.
std::u32string_view Sjis2004Characters(std::uint16_t code);
// The code where Sjis2004Characters gives c alone; 0 when none does.
std::uint16_t Sjis2004Code(char32_t c);

// UTF-8 bytes of c (at most four) written at out; returns how many.
std::size_t PutUtf8(char32_t c, char* out);

namespace detail {

// The tables behind the functions above, for the converters' inner loops.
// kUnicodeToSjis: UnicodeToSjisCode of every BMP character. kSjisToUtf8: by
// SjisLeadIndex(lead) * 192 + trail - 0x40, the UTF-8 bytes of the code's
// character in the low three bytes (first byte lowest) and their count in the
// top byte; 0 for a code with no character.
extern const std::array<std::uint16_t, 0x10000> kUnicodeToSjis;
extern const std::array<std::uint32_t, 60 * 192> kSjisToUtf8;

// 0-59 for the first bytes 0x81-0x9F and 0xE0-0xFC, -1 for the others.
constexpr int SjisLeadIndex(std::uint8_t lead) {
  if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
  if (lead >= 0xE0 && lead <= 0xFC) return lead - 0xE0 + 31;
  return -1;
}

}  // namespace detail

}  // namespace yomiku::jconvert
