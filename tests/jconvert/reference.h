// Plain byte-at-a-time converters and detector written straight from the rules,
// with no word-at-a-time paths and no tables: the model that the tests and the
// fuzzer compare the fast ones against.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jconvert/jconvert.h"

namespace yomiku::jconvert::reference {

std::int32_t DetectCharCode(std::string_view text);
// Whether every byte of text reads as whole characters of code (ccEuc,
// ccSjis; ccAscii: no byte of 0x80 or above), with DetectCharCode's readers.
bool ReadsWhole(std::string_view text, std::int32_t code);
std::string JisToEuc(std::string_view text);
std::string JisToSjis(std::string_view text);
// Whether JIS text reads only what JisCarriesWhole takes for certain in the
// Shift_JIS it makes (JisEndsInOneByteMode's plain): printable ASCII, TAB, LF
// and CR in one-byte mode; pairs of 0x21-0x7E and those single bytes in
// two-byte mode; no byte at all in half-width katakana or a supplementary
// plane, and no first byte without its second.
bool JisPlain(std::string_view text);
std::string EucToJis(std::string_view text);
std::string SjisToJis(std::string_view text);
std::string SjisToJis(std::string_view text, JisAscii ascii, JisKana kana);
std::string EucToSjis(std::string_view text);
std::string SjisToEuc(std::string_view text);

}  // namespace yomiku::jconvert::reference
