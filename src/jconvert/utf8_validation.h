// UTF-8 validation: the whole text checked in blocks of 32 bytes with AVX2 on
// the Keiser-Lemire model (three nibble lookups classify every pair of
// adjacent bytes; one more test catches missing and surplus continuation
// bytes), one character at a time elsewhere.
#pragma once

#include <string_view>

namespace yomiku::jconvert {

struct Utf8Scan {
  bool valid = true;
  bool multiByte = false;  // a byte above 0x7F was seen
};

Utf8Scan ScanUtf8(std::string_view text);

}  // namespace yomiku::jconvert
