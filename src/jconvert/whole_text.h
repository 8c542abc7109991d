// Scans over the whole of a text, where DetectCharCode stops at the byte that
// decides: the bytes that make a text binary, and whether every byte of it
// reads as whole characters of one code. A load uses them to know whether a
// save, which puts the lines in another order, could make the file read
// differently the next time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yomiku::jconvert {

// The place of the first byte below 0x08 or 0xFF (what DetectCharCode calls
// binary within its first bytes), npos when there is none.
std::size_t FindBinaryByte(std::string_view text);

// How many of the first bytes of text, in whole blocks of 64, hold no binary
// byte (as FindBinaryByte has them) and no ESC: the length up to the first
// block that holds either. One walk where the two searches would be one each.
std::size_t CleanPrefix(std::string_view text);

// Whether every byte of text is part of a whole character of code as
// DetectCharCode reads that code: for ccEuc the rows of JIS X 0208 that hold
// characters, half-width katakana after 0x8E and the three bytes of 0x8F; for
// ccSjis the rows of the Windows code page, second bytes 0x40-0x7E and
// 0x80-0xFC, and half-width katakana; for ccAscii no byte of 0x80 or above. A
// character cut off by the end of the text is not whole. False for any other
// code.
bool ReadsWhole(std::string_view text, std::int32_t code);

// Whether JIS holds every character of the Shift_JIS text sjis, so that
// SjisToJis and JisToSjis give it back unchanged whatever its lines' order:
// printable ASCII, TAB, CR and LF, and pairs of first bytes 0x81-0x9F or
// 0xE0-0xEF (the 94 rows of JIS X 0208) with second bytes 0x40-0x7E or
// 0x80-0xFC. No half-width katakana, no other control byte.
bool JisCarriesWhole(std::string_view sjis);

}  // namespace yomiku::jconvert
