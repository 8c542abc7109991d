// glibc's iconv as an independent reference for the tests.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace yomiku::jconvert::test {

// The whole of `input` converted, or nothing when iconv refuses any of it.
inline std::optional<std::string> Iconv(const char* from, const char* to, std::string_view input) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(input);
  std::string out(input.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  // Flush the shift state (ISO-2022-JP writes its return to ASCII here).
  ok = ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace yomiku::jconvert::test
