// Byte strings written as hex in tests: Hex("1B 24 42 30 21") and back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace yomiku::jconvert::test {

// Pairs of hex digits separated by spaces.
inline std::string Hex(std::string_view digits) {
  std::string bytes;
  // High digit of the pair being read, or -1 between pairs: "1B" holds 1 here, then pushes 1 * 16
  // + 11 = 0x1B.
  int pending = -1;
  for (const char ch : digits) {
    // Spaces are skipped wherever they stand, so "1 B" reads the same as "1B".
    if (ch == ' ') continue;
    int v;
    if (ch >= '0' && ch <= '9') {
      v = ch - '0';
    } else if (ch >= 'A' && ch <= 'F') {
      v = ch - 'A' + 10;
    } else if (ch >= 'a' && ch <= 'f') {
      v = ch - 'a' + 10;
    } else {
      throw std::invalid_argument("not a hex digit");
    }
    if (pending < 0) {
      pending = v;
    } else {
      bytes.push_back(static_cast<char>(pending * 16 + v));
      pending = -1;
    }
  }
  if (pending >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

inline std::string ToHex(std::string_view bytes) {
  std::string digits;
  for (const char ch : bytes) {
    char buf[4];
    // Going through uint8_t keeps a byte above 0x7F from being sign-extended where char is signed:
    // 0xB1 would otherwise print as FFFFFFB1 and be cut to the three characters buf has room for.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(ch)));
    if (!digits.empty()) digits.push_back(' ');
    digits += buf;
  }
  return digits;
}

}  // namespace yomiku::jconvert::test
