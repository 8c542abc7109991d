// What every fuzz target shares: the fuzzer's bytes as a text, and the check
// that stops the run on a broken property (an abort is what libFuzzer and the
// corpus replay both report, with the input that caused it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace yomiku::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// libFuzzer's buffer is exactly `size` bytes, so AddressSanitizer catches a
// read of an implied 0 past the text's end.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace yomiku::fuzz
