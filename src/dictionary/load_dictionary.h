// The bytes of a dictionary file made into a cleaned entry list: the code and
// line-break style found, the text turned into Shift_JIS, split into lines,
// sorted into reading order and put through the check pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/cmigemo_check.h"
#include "dictionary/entry_list.h"
#include "dictionary/file_format.h"
#include "dictionary/loadable_text.h"
#include "dictionary/reading_order.h"
#include "platform/text_buffer.h"

namespace yomiku::dictionary {

struct LoadedDictionary {
  EntryList entries;
  std::int32_t charCode = 0;    // of the raw bytes, for the next save
  std::int32_t returnCode = 0;  // of the raw bytes, for the next save
  FileFormat format;            // all of the file's form, charCode and returnCode included
  CharTable table;              // the characters beyond Shift_JIS
  // Where the text ended: a file cut at a NUL has bytes that were not loaded.
  LoadableText text;
  // What of the file the entries cannot show: lines whose invalid bytes the
  // conversion replaced, then the NUL the text ended at.
  std::vector<LoadedFileProblem> lost;
};

// UTF-16 and binary bytes are refused with RefusedFile; a text with a NUL is
// loaded up to the NUL. Logs, for a text cut at a NUL, NotLoadedMessage, then
// "文字コード変換", the code and line breaks found, the code chosen for
// a file that reads as EUC-JP and as Shift_JIS, "完了", "ソート中", "ソート完了",
// "チェック中", the lines of the check pass, "チェック完了". Throws std::length_error when the text
// is too large for an entry list, CharTableFull when the file holds more characters beyond
// Shift_JIS than there are free codes and std::bad_alloc when memory runs out; the caller's own
// list is untouched either way, since the result is a list of its own.
LoadedDictionary LoadDictionary(platform::TextBuffer bytes, const Logger& log,
                                const std::function<void()>& beepQuestion);

}  // namespace yomiku::dictionary
