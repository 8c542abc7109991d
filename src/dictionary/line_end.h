// Where a line of a file's text ends.
#pragma once

#include <algorithm>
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

// Calls each(line) for the lines of text as EntryList::setText splits them.
template <typename Each>
void ForEachLine(std::string_view text, Each&& each) {
  text = text.substr(0, text.find('\0'));
  if (text.find('\r') == std::string_view::npos) {
    // LF alone: one search a line.
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\n'), text.size());
      each(text.substr(0, end));
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    return;
  }
  while (!text.empty()) {
    const std::size_t end = LineEnd(text, 0);
    each(text.substr(0, end));
    std::size_t next = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++next;
    text.remove_prefix(std::min(next, text.size()));
  }
}

}  // namespace yomiku::dictionary
