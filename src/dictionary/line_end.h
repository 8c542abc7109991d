// Where a line of a file's text ends.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace yomiku::dictionary {

// The index of the first CR or LF at or after from, or text.size() when there
// is none. std::string_view::find_first_of would call memchr on the set of
// two for every byte of the text; two memchr over the text are many times
// faster on files of megabytes.
inline std::size_t LineEnd(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  const char* begin = text.data() + from;
  const std::size_t size = text.size() - from;
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size));
  const std::size_t before = lf == nullptr ? size : static_cast<std::size_t>(lf - begin);
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', before));
  return from + (cr == nullptr ? before : static_cast<std::size_t>(cr - begin));
}

}  // namespace yomiku::dictionary
