#include "dictionary/check_entries.h"

#include <string>
#include <string_view>

#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

constexpr std::int32_t kPrefetchAhead = 16;

std::string_view WordsOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  return tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
}

}  // namespace

// Deleting lines one by one from the middle of the list would cost a move of
// the rest of the list each time. Instead the surviving lines are written
// forward over the places already passed (a line is never written past the
// one being read) and the tail is cut off at the end: one pass, no second
// copy of the dictionary. A line is copied out only when something is joined
// to it; on a clean file the pass only reads.
void CheckEntries(EntryList& list, const Logger& log, const std::function<void()>& beepQuestion) {
  const std::int32_t count = list.count();
  if (count == 0) return;

  std::int32_t currentFrom = 0;  // the place the current line was read from
  std::string joined;            // the current line, once something is joined to it
  bool isJoined = false;
  std::int32_t written = 0;
  const auto current = [&] { return isJoined ? std::string_view(joined) : list.line(currentFrom); };
  const auto keep = [&] {
    if (isJoined) {
      list.put(written, joined);
    } else if (currentFrom != written) {
      list.put(written, list.line(currentFrom));
    }
    ++written;
  };

  for (std::int32_t next = 1; next < count; ++next) {
    // After the sort, neighbouring lines lie all over the text; asking for a
    // line well ahead hides most of the wait for memory.
    if (next + kPrefetchAhead < count) __builtin_prefetch(list.line(next + kPrefetchAhead).data());
    const std::string_view line = current();
    const std::string_view following = list.line(next);
    if (line.empty()) {
      if (beepQuestion) beepQuestion();
      if (log) log(u8"空行読み飛ばし"_sjis);
    } else if (const std::string_view reading = ReadingOf(line);
               following.starts_with(reading) &&
               (following.size() == reading.size() || following[reading.size()] == '\t')) {
      if (!isJoined) {
        joined.assign(line);
        isJoined = true;
      }
      joined += '\t';
      joined += WordsOf(following);
      if (log) {
        std::string message(u8"行の結合["_sjis);
        message += ReadingOf(joined);
        message += ']';
        log(message);
      }
      continue;
    } else {
      keep();
    }
    currentFrom = next;
    isJoined = false;
  }
  keep();
  while (list.count() > written) list.remove(list.count() - 1);
}

}  // namespace yomiku::dictionary
