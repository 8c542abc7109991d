// What a save writes and where the previous file goes: the entry lines
// grouped by the length of their reading, longest first, and the backup name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/entry_list.h"
#include "dictionary/reading_order.h"
#include "dictionary/string_list_lb.h"

namespace yomiku::dictionary {

// The lines of list in the order a save writes them: grouped by the byte
// length of their reading, the longest first, down to the lines of an empty
// reading; each group in list order. A reading-only line gets its TAB, in the
// output and in list. An empty line is left out (and in list), with the line
// "空列が登録されていますが無視します" through log for each. The result
// borrows the lines from list: list must stay unchanged while it is used.
TStringListLB BuildSaveList(EntryList& list, const Logger& log);
// The same order as the lines' indices in list, a quarter of the views'
// memory, for a writer that takes the lines from the list itself.
std::vector<std::uint32_t> SaveOrderOf(EntryList& list, const Logger& log);

// The file name with its extension (from the last dot of the last path
// component on) replaced by ".bak", or ".bak" appended when it has no dot.
// Only '/' separates components; it never occurs inside a multi-byte
// character of a file name.
std::string BackupFileName(std::string_view path);
std::filesystem::path BackupFileName(const std::filesystem::path& path);

}  // namespace yomiku::dictionary
