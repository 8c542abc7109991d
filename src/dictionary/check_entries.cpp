#include "dictionary/check_entries.h"

#include <string>
#include <string_view>

#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

std::string_view WordsOf(std::string_view line) {
  const std::size_t tab = line.find('\t');
  return tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
}

}  // namespace

// Deleting lines one by one from the middle of the list would cost a move of
// the rest of the list each time. Instead the surviving lines are written
// forward over the places already passed (a line is never written past the
// one being read) and the tail is cut off at the end: one pass, no second
// copy of the dictionary.
void CheckEntries(EntryList& list, const Logger& log, const std::function<void()>& beepQuestion) {
  const std::int32_t count = list.count();
  if (count == 0) return;

  std::string current(list.line(0));
  std::int32_t currentFrom = 0;  // the place current was read from
  bool currentChanged = false;
  std::int32_t written = 0;
  const auto keep = [&] {
    if (currentChanged || currentFrom != written) list.put(written, current);
    ++written;
  };

  for (std::int32_t next = 1; next < count; ++next) {
    if (current.empty()) {
      if (beepQuestion) beepQuestion();
      if (log) log(u8"空行読み飛ばし"_sjis);
    } else if (const std::string_view following = list.line(next);
               ReadingOf(current) == ReadingOf(following)) {
      current += '\t';
      current += WordsOf(following);
      currentChanged = true;
      if (log) {
        std::string message(u8"行の結合["_sjis);
        message += ReadingOf(current);
        message += ']';
        log(message);
      }
      continue;
    } else {
      keep();  // may move the arena: read the next line only afterwards
    }
    current.assign(list.line(next));
    currentFrom = next;
    currentChanged = false;
  }
  keep();
  while (list.count() > written) list.remove(list.count() - 1);
}

}  // namespace yomiku::dictionary
