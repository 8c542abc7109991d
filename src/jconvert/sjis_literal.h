// The program's own Japanese texts (messages, captions, INI keys) are written
// in UTF-8 in the source and turned into Shift_JIS bytes at compile time:
//
//   using namespace yomiku::literals;
//   constexpr std::string_view caption = u8"確認"_sjis;
//
// A character that Shift_JIS cannot hold is a compile error, so a message can
// never reach the user as "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yomiku::sjis_literal_detail {

struct Row {
  std::uint32_t codePoint;
  std::uint16_t bytes;  // one byte when below 0x100
};

inline constexpr Row kTable[] = {
#include "jconvert/sjis_literal_table.inc"
};

template <std::size_t N>
struct Utf8 {
  char8_t text[N]{};
  consteval Utf8(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <std::size_t N>
struct Encoded {
  char data[N]{};
  std::size_t size = 0;
};

constexpr std::uint16_t lookup(std::uint32_t codePoint) {
  std::size_t lo = 0, hi = sizeof(kTable) / sizeof(kTable[0]);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kTable[mid].codePoint < codePoint) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == sizeof(kTable) / sizeof(kTable[0]) || kTable[lo].codePoint != codePoint) {
    // Reached only while encoding a literal at compile time, where the throw
    // makes the unknown character a compile error.
    throw "character not in Shift_JIS";
  }
  return kTable[lo].bytes;
}

// The Shift_JIS text never needs more bytes than its UTF-8 spelling.
template <std::size_t N>
consteval Encoded<N> encode(const Utf8<N>& u) {
  Encoded<N> out;
  std::size_t i = 0;
  while (i < N && u.text[i] != 0) {
    const auto b = static_cast<std::uint8_t>(u.text[i]);
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, len = 3;
    } else {
      throw "character not in Shift_JIS";
    }
    for (std::size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(u.text[i + k]) & 0x3F);
    }
    i += len;
    if (cp < 0x80) {
      out.data[out.size++] = static_cast<char>(cp);
      continue;
    }
    const std::uint16_t sj = lookup(cp);
    if (sj >= 0x100) out.data[out.size++] = static_cast<char>(sj >> 8);
    out.data[out.size++] = static_cast<char>(sj & 0xFF);
  }
  return out;
}

template <Utf8 U>
inline constexpr auto kEncoded = encode(U);

}  // namespace yomiku::sjis_literal_detail

namespace yomiku::literals {

template <sjis_literal_detail::Utf8 U>
constexpr std::string_view operator""_sjis() {
  return {sjis_literal_detail::kEncoded<U>.data, sjis_literal_detail::kEncoded<U>.size};
}

}  // namespace yomiku::literals
