// What cmigemo would misread in a dictionary file. cmigemo reads the file
// line by line without a word of warning: a line without TAB takes the next
// line's words, a CR stays in the last word, a reading with capitals is
// never reached because queries are lowercased. The check names each such
// place and says what cmigemo does there, so that the file can be mended
// before a search quietly fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/entry_list.h"

namespace yomiku::dictionary {

enum class Problem {
  NoTab,              // a reading followed by more lines, without TAB
  NoWords,            // a reading without words at the end of the file, or "r TAB"
  EmptyWord,          // two TABs in a row, or a TAB at the end after words
  RepeatedWord,       // detail: the word
  BlankEdgedReading,  // detail: the reading
  BlankEdgedWord,     // detail: the word
  CapitalInReading,   // detail: the reading
  CommentLine,        // ";" first
  InvalidBytes,       // not valid in the file's code
  NulByte,
  ByteOrderMark,
  CrLfBreaks,  // once for the file, at the first
  CrBreaks,    // once for the file, at the first
};

// The message of a problem (Shift_JIS): what is wrong and what cmigemo does
// with it; detail as the enum says, in Shift_JIS.
std::string DescribeProblem(Problem problem, std::string_view detail);

// problem, detail (see Problem)
using ProblemReport = std::function<void(Problem, std::string_view)>;

// The problems of one entry line (Shift_JIS, no line break): a missing TAB,
// empty and repeated words, blank edges (see IsBlankEdged), capitals in the
// reading, a comment, bytes that are not Shift_JIS. followed: a line that is
// not empty comes after it in the file, whose reading cmigemo then loses.
void CheckEntryLine(std::string_view line, bool followed, const ProblemReport& report);

// line (from 1, as the file counts its lines: CR LF, CR and LF each end one),
// problem, detail, and the table of the characters beyond Shift_JIS that the
// detail's codes stand for (see CharTable)
using FileProblemReport =
    std::function<void(std::int64_t, Problem, std::string_view, const CharTable&)>;

// The problems of a whole file as it is on disk, in line order: those of each
// line, bytes that are not valid in the code the file is read in (as the
// editor reads it: UTF-8, EUC-JP, JIS or Shift_JIS), a NUL, a byte-order
// mark, CR LF or CR line breaks. Gives the number of problems. Throws
// CharTableFull as a load would.
std::int64_t CheckDictionaryFile(std::string_view bytes, const FileProblemReport& report);

// A problem of a file as it was loaded that its entry list cannot show: a
// line whose bytes were not valid in the file's code, which the load's
// conversion replaced, and the NUL the load stopped at.
struct LoadedFileProblem {
  std::int64_t line;  // of the file, from 1
  Problem problem;    // InvalidBytes or NulByte
  std::string detail;
  std::string reading;  // of the line as loaded (Shift_JIS), empty for the NUL
};

// The invalid bytes of source, the file's bytes as they were before a
// conversion that replaced some (DecodeFileText's replacedSource), each line
// with its reading from text, that conversion's result in the file's order
// of lines.
std::vector<LoadedFileProblem> ProblemsLostOnLoad(std::string_view source, std::string_view text);

// The line of the debug pane for a problem of the loaded file: where it was
// in the file, what cmigemo does there and what became of it in the list.
std::string DescribeLoadedFileProblem(const LoadedFileProblem& problem);

struct EntryProblem {
  std::int32_t index;
  Problem problem;
  std::string detail;
};

// The first entry from start on (start >= 0) whose line has a problem, with
// its first problem; nothing when none has. A line of the list has no line
// break and its reading-only lines get their TAB on save, so a line without
// TAB counts as a reading without words.
std::optional<EntryProblem> FindNextProblem(const EntryList& list, std::int32_t start);

// Which of an entry's words (as SplitEntry gives them, the reading left out)
// problem names, so that the window can select it for mending: the second
// of a repeated word, a blank-edged word, the first empty word; -1 for a
// problem of the reading or of the whole line, and for a word not among them.
std::int32_t WordOfProblem(const std::vector<std::string>& words, Problem problem,
                           std::string_view detail);

}  // namespace yomiku::dictionary
