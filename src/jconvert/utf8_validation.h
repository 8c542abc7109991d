// UTF-8 validation: the whole text checked in blocks of 32 bytes with AVX2 on
// the Keiser-Lemire model (three nibble lookups classify every pair of
// adjacent bytes; one more test catches missing and surplus continuation
// bytes), one character at a time elsewhere.
#pragma once

#include <cstddef>
#include <string_view>

namespace yomiku::jconvert {

struct Utf8Scan {
  bool valid = true;
  bool multiByte = false;  // a byte above 0x7F was seen
};

Utf8Scan ScanUtf8(std::string_view text);
// ScanUtf8, and the bytes the text takes in Shift_JIS when it is well-formed:
// one for each ASCII byte and each half-width katakana (U+FF61-U+FF9F), two
// for every other character (any character a code of the table stands for
// included). Counted in the same pass, so that a text converted in pieces can
// put each piece straight where it goes.
Utf8Scan ScanUtf8CountingSjis(std::string_view text, std::size_t& sjisBytes);
// The same one character at a time, as machines without AVX2 count: for tests.
Utf8Scan ScanUtf8CountingSjisScalar(std::string_view text, std::size_t& sjisBytes);

}  // namespace yomiku::jconvert
