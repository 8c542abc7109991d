// The editing rules on entry lines, on any bytes: replacing, deleting and
// adding a word, and adding a reading to a sorted list. Each result is checked
// against a plain model of the line as fields, a TAB between each.
//
// The input is four parts split at the byte 0xFF, which Shift_JIS never uses:
// an entry line, a word, another word, and the text of an entry list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/add_reading.h"
#include "dictionary/blank_edge.h"
#include "dictionary/entry_list.h"
#include "dictionary/entry_words.h"
#include "dictionary/reading_order.h"
#include "fuzz_check.h"

namespace dict = yomiku::dictionary;

using yomiku::fuzz::Check;

namespace {

std::vector<std::string_view> Parts(std::string_view bytes, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t end = bytes.find('\xff');
    parts.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  parts.push_back(bytes);
  return parts;
}

// Every field of the line: the reading, then each word; a final TAB gives an
// empty last word.
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  while (true) {
    const std::size_t tab = line.find('\t');
    fields.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

std::string Joined(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '\t';
    out += fields[i];
  }
  return out;
}

// The index of the first word field equal to word.
std::optional<std::size_t> FindWord(const std::vector<std::string>& fields, std::string_view word) {
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (fields[i] == word) return i;
  }
  return std::nullopt;
}

bool ControlAtAnEnd(std::string_view s) {
  return s.empty() || static_cast<unsigned char>(s.front()) <= 0x20 ||
         static_cast<unsigned char>(s.back()) <= 0x20;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  const std::string_view line = parts[0];
  const std::string_view word = parts[1];
  const std::string_view other = parts[2];

  Check(dict::HoldsFieldBreak(word) ==
        (word.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string_view::npos));

  // Replacing and deleting change the first matching word field and nothing
  // else; a word the line does not hold leaves it alone.
  const std::vector<std::string> fields = Fields(line);
  const std::optional<std::size_t> at = FindWord(fields, word);
  const std::optional<std::string> replaced = dict::ReplaceWord(line, word, other);
  const std::optional<std::string> deleted = dict::DeleteWord(line, word);
  Check(replaced.has_value() == at.has_value() && deleted.has_value() == at.has_value());
  if (at) {
    std::vector<std::string> model = fields;
    model[*at] = std::string(other);
    Check(*replaced == Joined(model));
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(*at));
    Check(*deleted == Joined(model));
  }

  // Adding a word as the window does: the row's words and the new one joined
  // after the reading. A word the window accepts is then the line's last word,
  // where replacing and deleting find it.
  if (line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) {
    if (!dict::HoldsFieldBreak(word) && !dict::IsBlankEdged(word) && !ControlAtAnEnd(word)) {
      std::vector<std::string> split;
      dict::SplitEntry(split, line);
      std::vector<std::string> words(split.empty() ? split.begin() : split.begin() + 1,
                                     split.end());
      words.emplace_back(word);
      const std::string reading(dict::ReadingOf(line));
      const std::string added = reading + '\t' + dict::JoinWords(words);
      std::vector<std::string> again;
      dict::SplitEntry(again, added);
      Check(again.size() >= 2 && again.front() == reading && again.back() == word);
      Check(dict::DeleteWord(added, word).has_value());
      Check(dict::ReplaceWord(added, word, other).has_value());
    }
  }

  // Adding a reading keeps the list sorted and changes nothing else.
  if (!word.empty() && !dict::HoldsFieldBreak(word) && !dict::ContainsBlank(word)) {
    dict::EntryList list;
    list.setText(parts[3]);
    std::vector<std::string> before;
    for (std::int32_t i = 0; i < list.count(); ++i) before.emplace_back(list.line(i));
    // Sorted here rather than by the list's own sort, whose tables for large
    // lists cost a small one many times what the rest of a run does.
    std::sort(before.begin(), before.end(), [](const std::string& a, const std::string& b) {
      return dict::CompareLines(a, b) < 0;
    });
    list.clear();
    for (const std::string& line : before) list.add(line);
    const std::int32_t index = dict::AddReading(list, word);
    Check(list.count() == static_cast<std::int32_t>(before.size()) + 1);
    Check(index >= 0 && index < list.count());
    Check(list.line(index) == std::string(word) + '\t');
    for (std::int32_t i = 0; i < list.count(); ++i) {
      if (i > 0) Check(dict::CompareLines(list.line(i - 1), list.line(i)) <= 0);
      if (i != index) {
        Check(list.line(i) == before[static_cast<std::size_t>(i < index ? i : i - 1)]);
      }
    }
  }
  return 0;
}
