#include "dictionary/check_entries.h"

#include <algorithm>
#include <cstdint>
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

// A line of a reading alone ("r", or "r" and empty words) sorts before the
// lines whose reading goes on with a byte below TAB (a backspace 0x08, or any
// control byte that JIS text decodes to), and so apart from the other lines
// of its reading: joins it to the first of those, further down, and says
// whether there was one. The lines from next on are still as sorted.
bool JoinPastLowBytes(EntryList& list, std::int32_t next, std::string_view line,
                      std::string_view reading, const Logger& log) {
  std::string key(reading);
  key += '\t';
  std::int32_t lo = next, hi = list.count();
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (CompareLines(list.line(mid), key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == list.count() || ReadingOf(list.line(lo)) != reading) return false;
  std::string joined(line);
  joined += '\t';
  joined += WordsOf(list.line(lo));
  if (log) {
    key.pop_back();
    std::string message(u8"行の結合["_sjis);
    message += key;
    message += ']';
    log(message);
  }
  // line and reading may lie in the list's text, which this can move.
  list.put(lo, joined);
  return true;
}

}  // namespace

// Deleting lines one by one from the middle of the list would cost a move of
// the rest of the list each time. Instead the surviving lines are written
// forward over the places already passed (a line is never written past the
// one being read) and the tail is cut off at the end: one pass, no second
// copy of the dictionary. A line is copied out only when something is joined
// to it; on a clean file the pass only reads, on all cores, and the lines
// before the first change are passed over.
void CheckEntries(EntryList& list, const Logger& log, const std::function<void()>& beepQuestion) {
  // The first change is where a line meets the one before (LinesMeet): the
  // line before goes (blank), or it joins the line before, or its reading
  // goes on from the one before with a byte below TAB (JoinPastLowBytes). A
  // line is only ever joined to one of its own reading, so two neighbours
  // tell it alone, and shares of the list can be scanned apart.
  CheckEntries(list, list.firstMeet(), log, beepQuestion);
}

void CheckEntries(EntryList& list, std::size_t firstMeet, const Logger& log,
                  const std::function<void()>& beepQuestion) {
  const std::int32_t count = list.count();
  if (count == 0) return;
  const auto first = static_cast<std::int32_t>(std::min<std::size_t>(firstMeet, count));
  if (first == count) return;

  std::int32_t currentFrom = first - 1;  // the place the current line was read from
  std::string joined;                    // the current line, once something is joined to it
  bool isJoined = false;
  std::int32_t written = first - 1;
  bool misplaced = false;  // a kept line sorts after the lines following it
  const auto current = [&] { return isJoined ? std::string_view(joined) : list.line(currentFrom); };
  const auto keep = [&] {
    if (isJoined) {
      list.put(written, joined);
    } else if (currentFrom != written) {
      list.put(written, list.line(currentFrom));
    }
    ++written;
  };

  for (std::int32_t next = first; next < count; ++next) {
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
    } else if (following.size() > reading.size() &&
               static_cast<unsigned char>(following[reading.size()]) < '\t' &&
               following.starts_with(reading)) {
      // Not kept when its words went on with the line further down.
      if (!JoinPastLowBytes(list, next, line, reading, log)) {
        // Joined from lines of the reading alone, it has a TAB now and
        // belongs after the lines that part it from its place.
        if (line.find('\t') != std::string_view::npos) misplaced = true;
        keep();
      }
    } else {
      keep();
    }
    currentFrom = next;
    isJoined = false;
  }
  keep();
  while (list.count() > written) list.remove(list.count() - 1);
  if (misplaced) {
    // Once more in its place: it joins nothing there (there was no line of
    // its reading past the others) and nothing joined moves again.
    std::size_t meet;
    list.sort(&meet);
    CheckEntries(list, meet, log, beepQuestion);
  }
}

}  // namespace yomiku::dictionary
