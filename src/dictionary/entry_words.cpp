#include "dictionary/entry_words.h"

#include <cstddef>

namespace yomiku::dictionary {
namespace {

struct Field {
  std::size_t begin;  // first byte, just after its TAB
  std::size_t end;    // the next TAB, or the end of the line
};

std::optional<Field> findWordField(std::string_view line, std::string_view word) {
  std::size_t tab = line.find('\t');
  while (tab != std::string_view::npos) {
    const std::size_t begin = tab + 1;
    const std::size_t next = line.find('\t', begin);
    const std::size_t end = next == std::string_view::npos ? line.size() : next;
    if (line.substr(begin, end - begin) == word) return Field{begin, end};
    tab = next;
  }
  return std::nullopt;
}

}  // namespace

bool HoldsFieldBreak(std::string_view text) {
  return text.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string_view::npos;
}

std::optional<std::string> ReplaceWord(std::string_view line, std::string_view oldWord,
                                       std::string_view newWord) {
  const std::optional<Field> field = findWordField(line, oldWord);
  if (!field) return std::nullopt;
  std::string result;
  result.reserve(line.size() - oldWord.size() + newWord.size());
  result.append(line.substr(0, field->begin));
  result.append(newWord);
  result.append(line.substr(field->end));
  return result;
}

std::optional<std::string> DeleteWord(std::string_view line, std::string_view word) {
  const std::optional<Field> field = findWordField(line, word);
  if (!field) return std::nullopt;
  std::string result(line);
  if (field->end < line.size()) {
    result.erase(field->begin, field->end + 1 - field->begin);  // the word and the TAB after it
  } else {
    result.erase(field->begin - 1);  // the TAB before the last word, and the word
  }
  return result;
}

}  // namespace yomiku::dictionary
