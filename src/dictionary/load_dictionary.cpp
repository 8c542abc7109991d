#include "dictionary/load_dictionary.h"

#include <utility>

#include "dictionary/check_entries.h"
#include "dictionary/save_fixed_point.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;

namespace {

// The line (from 1) that the end of text lies on: CR LF, CR and LF each end
// one, as the check counts them.
std::int64_t LineOfEnd(std::string_view text) {
  std::int64_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

}  // namespace

LoadedDictionary LoadDictionary(platform::TextBuffer bytes, const Logger& log,
                                const std::function<void()>& beepQuestion) {
  const auto say = [&](std::string_view text) {
    if (log) log(text);
  };
  LoadedDictionary loaded;
  loaded.text = FindLoadableText(bytes);
  if (loaded.text.refusal != LoadableText::Refusal::None) throw RefusedFile(loaded.text);
  if (loaded.text.notLoaded > 0) {
    // Cut here, so that the code is found in the text alone: a NUL within
    // the first bytes would make it binary.
    bytes.shrinkTo(loaded.text.textEnd);
    say(NotLoadedMessage(loaded.text));
  }
  say(u8"文字コード変換"_sjis);
  // A Shift_JIS file is its own text: neither the conversion nor the list
  // copies it.
  bool readsWhole = false;
  std::string replacedSource;
  platform::TextBuffer text =
      DecodeFileText(std::move(bytes), loaded.format, loaded.table, &readsWhole, &replacedSource);
  if (!replacedSource.empty()) {
    loaded.lost = ProblemsLostOnLoad(replacedSource, text);
    std::string().swap(replacedSource);
  }
  if (loaded.text.notLoaded > 0) {
    loaded.lost.push_back(
        LoadedFileProblem{LineOfEnd(text), Problem::NulByte, std::string(), std::string()});
  }
  if (loaded.text.escapeAt != std::string_view::npos && loaded.format.charCode != jconvert::ccJis &&
      loaded.format.charCode != jconvert::ccJisOld) {
    loaded.text.refusal = LoadableText::Refusal::Escape;
    throw RefusedFile(loaded.text);
  }
  loaded.charCode = loaded.format.charCode;
  loaded.returnCode = loaded.format.returnCode;
  say(DescribeFormat(loaded.format));
  if (loaded.format.eucOrSjis) {
    say(u8"EUC-JP とも Shift_JIS とも読めるので、EUC-JP として読み込みます"_sjis);
  }
  loaded.entries.adoptText(std::move(text));
  say(u8"完了"_sjis);

  say(u8"ソート中"_sjis);
  // The sort sees each line beside the one before it as it writes it, and
  // tells the check where its work starts.
  std::size_t firstMeet;
  loaded.entries.sort(&firstMeet);
  say(u8"ソート完了"_sjis);

  say(u8"チェック中"_sjis);
  CheckEntries(loaded.entries, firstMeet, log, beepQuestion);
  say(u8"チェック完了"_sjis);
  // A file read whole as characters of its code saves, in any order of its
  // lines, to bytes that read back the same; only the others are saved and
  // loaded once more in memory to see whether they would. A U+FEFF at the
  // start of a line would become the mark of a UTF-8 file saved with that
  // line first.
  const bool mayMove = !readsWhole || (loaded.format.charCode == jconvert::ccUtf8 &&
                                       !loaded.format.bom && loaded.table.codeOf(0xFEFF));
  if (mayMove) {
    if (const std::string why = SaveDoesNotComeBack(loaded.entries, loaded.format, loaded.table);
        !why.empty()) {
      loaded.text.refusal = LoadableText::Refusal::Unstable;
      throw RefusedFile(loaded.text, why);
    }
  }
  return loaded;
}

}  // namespace yomiku::dictionary
