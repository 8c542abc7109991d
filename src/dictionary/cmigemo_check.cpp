#include "dictionary/cmigemo_check.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "dictionary/blank_edge.h"
#include "dictionary/file_format.h"
#include "dictionary/line_end.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/unicode.h"
#include "platform/errors.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

namespace {

bool isSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool isSjisTrail(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
bool isEucByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xFE;
}

bool validSjis(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!isSjisLead(b) || i + 1 >= n || !isSjisTrail(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    ++i;
  }
  return true;
}

bool validEuc(std::string_view text) {
  const std::size_t n = text.size();
  const auto at = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(text[k]) : 0; };
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = at(i);
    if (b < 0x80) continue;
    if (b == 0x8E) {
      if (at(i + 1) < 0xA1 || at(i + 1) > 0xDF) return false;
      i += 1;
    } else if (b == 0x8F) {
      if (!isEucByte(at(i + 1)) || !isEucByte(at(i + 2))) return false;
      i += 2;
    } else if (isEucByte(b) && isEucByte(at(i + 1))) {
      i += 1;
    } else {
      return false;
    }
  }
  return true;
}

// JIS carries its mode from line to line, so one reader walks the whole file.
class JisReader {
 public:
  bool valid(std::string_view line) {
    const std::size_t n = line.size();
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(line[i]);
      if (b >= 0x80) {
        ok = false;
      } else if (b == 0x1B) {
        const std::string_view escape = line.substr(i + 1, 2);
        if (escape == "$B" || escape == "$@") {
          twoByte_ = true;
        } else if (escape == "(B" || escape == "(J") {
          twoByte_ = false;
        } else {
          ok = false;
          continue;
        }
        i += 2;
      } else if (twoByte_ && b >= 0x21 && b <= 0x7E) {
        const auto next = i + 1 < n ? static_cast<unsigned char>(line[i + 1]) : 0;
        if (next < 0x21 || next > 0x7E) ok = false;
        ++i;
      }
    }
    return ok;
  }

 private:
  bool twoByte_ = false;
};

std::string_view codeName(std::int32_t code) {
  if (code == jc::ccUtf8) return "UTF-8";
  if (code == jc::ccEuc) return "EUC-JP";
  if (code == jc::ccJis || code == jc::ccJisOld) return "JIS";
  return "Shift_JIS";
}

bool hasCapital(std::string_view reading) {
  for (std::size_t i = 0; i < reading.size(); ++i) {
    const auto b = static_cast<unsigned char>(reading[i]);
    if (b >= 'A' && b <= 'Z') return true;
    if (isSjisLead(b)) ++i;
  }
  return false;
}

// Everything but the bytes' validity, which depends on the file's code.
void checkFields(std::string_view line, bool followed, const ProblemReport& report) {
  if (line.empty()) return;
  if (line.front() == ';') {
    report(Problem::CommentLine, {});
    return;
  }
  const std::size_t tab = line.find('\t');
  const std::string_view reading = line.substr(0, tab);
  if (IsBlankEdged(reading)) report(Problem::BlankEdgedReading, reading);
  if (hasCapital(reading)) report(Problem::CapitalInReading, reading);
  if (tab == std::string_view::npos) {
    report(followed ? Problem::NoTab : Problem::NoWords, {});
    return;
  }
  std::string_view words = line.substr(tab + 1);
  if (words.empty()) {
    report(Problem::NoWords, {});
    return;
  }
  std::vector<std::string_view> seen;
  std::vector<std::string_view> repeated;
  bool empty = false;
  while (true) {
    const std::size_t next = words.find('\t');
    const std::string_view word = words.substr(0, next);
    if (word.empty()) {
      empty = true;
    } else if (std::find(seen.begin(), seen.end(), word) != seen.end()) {
      if (std::find(repeated.begin(), repeated.end(), word) == repeated.end()) {
        repeated.push_back(word);
        report(Problem::RepeatedWord, word);
      }
    } else {
      seen.push_back(word);
      if (IsBlankEdged(word)) report(Problem::BlankEdgedWord, word);
    }
    if (next == std::string_view::npos) break;
    words.remove_prefix(next + 1);
  }
  if (empty) report(Problem::EmptyWord, {});
}

struct Line {
  std::size_t start;
  std::size_t size;
};

// The lines as the editor's load splits them (CR LF, CR and LF each end one,
// a final break adds no line) but past any NUL, which cmigemo reads on from.
std::vector<Line> splitLines(std::string_view text, std::int64_t& firstCrLf,
                             std::int64_t& firstCr) {
  std::vector<Line> lines;
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    const std::size_t end = LineEnd(text, start);
    lines.push_back({start, end - start});
    if (end < n && text[end] == '\r') {
      const bool lf = end + 1 < n && text[end + 1] == '\n';
      std::int64_t& first = lf ? firstCrLf : firstCr;
      if (first == 0) first = static_cast<std::int64_t>(lines.size());
      start = end + (lf ? 2 : 1);
    } else {
      start = end + 1;
    }
  }
  return lines;
}

// A line of the file as Shift_JIS, as the load would make it.
std::string toSjis(std::string_view raw, std::int32_t code, CharTable& table) {
  if (code == jc::ccUtf8) return Utf8ToSjisText(raw, table);
  if (code == jc::ccEuc) return EucToSjisText(raw, table);
  if (code == jc::ccJis || code == jc::ccJisOld) return jc::JisToSjis(raw);
  return std::string(raw);
}

}  // namespace

std::string DescribeProblem(Problem problem, std::string_view detail) {
  const auto with = [&](std::string_view pattern) {
    return platform::FormatMessage(pattern, detail);
  };
  switch (problem) {
    case Problem::NoTab:
      return std::string(
          u8"TABがない: cmigemoは次の行までをこの読みの単語として読み、次の行の読みは引けなくなる"_sjis);
    case Problem::NoWords:
      return std::string(u8"単語のない読み: cmigemoには何も足さない"_sjis);
    case Problem::EmptyWord:
      return std::string(u8"空の単語 (TABが二つ続くか、行末にTAB): cmigemoは読み飛ばす"_sjis);
    case Problem::RepeatedWord:
      return with(u8"同じ単語[%s]が二度ある: cmigemoは一つにまとめる"_sjis);
    case Problem::BlankEdgedReading:
      return with(
          u8"読み[%s]の端に空白: cmigemoは行頭の半角空白を読み飛ばし、ほかの空白は読みに残す"_sjis);
    case Problem::BlankEdgedWord:
      return with(
          u8"単語[%s]の端に空白: cmigemoは空白ごと探すので、空白のない文には当たらない"_sjis);
    case Problem::CapitalInReading:
      return with(
          u8"読み[%s]に大文字: cmigemoは問い合わせを小文字にするので、この読みは引けない"_sjis);
    case Problem::CommentLine:
      return std::string(u8"行頭が ; : cmigemoは注釈として行ごと読み飛ばす"_sjis);
    case Problem::InvalidBytes:
      return with(
          u8"%sとして正しくないバイト: cmigemoはそのままのバイトで探すので、その語は当たらない"_sjis);
    case Problem::NulByte:
      return std::string(
          u8"NULがある: cmigemoはその行のNULから後を読まず、このエディタはNULでファイルを終える"_sjis);
    case Problem::ByteOrderMark:
      return std::string(
          u8"先頭にBOM: cmigemoはBOMを最初の読みの一部とするので、最初の行の読みは引けない"_sjis);
    case Problem::CrLfBreaks:
      return std::string(u8"改行がCR LF: cmigemoはCRを各行の最後の単語に残す"_sjis);
    case Problem::CrBreaks:
      return std::string(
          u8"改行がCRだけ: cmigemoはCRを改行とみなさないので、ファイル全体が一つの行になる"_sjis);
  }
  return {};
}

void CheckEntryLine(std::string_view line, bool followed, const ProblemReport& report) {
  if (line.find('\0') != std::string_view::npos) report(Problem::NulByte, {});
  if (!validSjis(line)) report(Problem::InvalidBytes, codeName(jc::ccSjis));
  checkFields(line, followed, report);
}

std::int64_t CheckDictionaryFile(std::string_view bytes, const FileProblemReport& report) {
  std::int64_t problems = 0;
  std::int64_t lineNumber = 0;
  CharTable table;
  const ProblemReport onLine = [&](Problem problem, std::string_view detail) {
    ++problems;
    report(lineNumber, problem, detail, table);
  };
  FileFormat format;
  // One conversion of the whole text, as the load does it, is far cheaper
  // than one per line; it serves when it keeps the lines as they were.
  const std::string converted = DecodeFileText(std::string(bytes), format, table);
  const std::int32_t code = format.charCode;
  std::int64_t firstCrLf = 0;
  std::int64_t firstCr = 0;
  const std::vector<Line> raw = splitLines(bytes, firstCrLf, firstCr);

  std::int64_t ignored = 0;
  const std::vector<Line> sjis = splitLines(converted, ignored, ignored);
  const bool linesKept = sjis.size() == raw.size();

  // Whether a line that is not empty follows line i.
  std::vector<bool> followed(raw.size());
  for (std::size_t i = raw.size(), seen = 0; i-- > 0;) {
    followed[i] = seen != 0;
    if (raw[i].size != 0) seen = 1;
  }

  JisReader jis;
  std::string lineText;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    lineNumber = static_cast<std::int64_t>(i) + 1;
    const std::string_view rawLine = bytes.substr(raw[i].start, raw[i].size);
    if (i == 0 && rawLine.starts_with("\xEF\xBB\xBF")) onLine(Problem::ByteOrderMark, {});
    if (lineNumber == firstCrLf) onLine(Problem::CrLfBreaks, {});
    if (lineNumber == firstCr) onLine(Problem::CrBreaks, {});
    if (rawLine.find('\0') != std::string_view::npos) onLine(Problem::NulByte, {});
    const bool valid = code == jc::ccUtf8                          ? jc::IsValidUtf8(rawLine)
                       : code == jc::ccEuc                         ? validEuc(rawLine)
                       : code == jc::ccJis || code == jc::ccJisOld ? jis.valid(rawLine)
                                                                   : validSjis(rawLine);
    if (!valid) onLine(Problem::InvalidBytes, codeName(code));
    std::string_view line;
    if (linesKept) {
      line = std::string_view(converted).substr(sjis[i].start, sjis[i].size);
    } else {
      lineText =
          toSjis(i == 0 && format.bom ? rawLine.substr(jc::kUtf8Bom.size()) : rawLine, code, table);
      line = lineText;
    }
    checkFields(line, followed[i], onLine);
  }
  return problems;
}

std::optional<EntryProblem> FindNextProblem(const EntryList& list, std::int32_t start) {
  std::optional<EntryProblem> found;
  for (std::int32_t i = std::max(start, 0); i < list.count() && !found; ++i) {
    CheckEntryLine(list.line(i), false, [&](Problem problem, std::string_view detail) {
      if (!found) found = EntryProblem{i, problem, std::string(detail)};
    });
  }
  return found;
}

}  // namespace yomiku::dictionary
