// The lines of an entry list, for comparing with what a test expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/entry_list.h"

inline std::vector<std::string> LinesOf(const yomiku::dictionary::EntryList& list) {
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < list.count(); ++i) lines.emplace_back(list.line(i));
  return lines;
}
