#include "dictionary/cmigemo_check.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "dictionary/blank_edge.h"
#include "dictionary/file_format.h"
#include "dictionary/line_end.h"
#include "dictionary/reading_order.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "jconvert/unicode.h"
#include "platform/errors.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

namespace {

bool isEucByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xFE;
}

bool validSjis(std::string_view text) {
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!jconvert::IsSjisLeadByte(b) || i + 1 >= n ||
        !jconvert::IsSjisTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    ++i;
  }
  return true;
}

bool validEuc(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const auto at = [&](std::size_t k) { return k < n ? p[k] : 0; };
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    // Most of a dictionary is pairs of the main plane, the rest ASCII.
    if (isEucByte(b)) {
      if (!isEucByte(at(i + 1))) return false;
      i += 2;
    } else if (b < 0x80) {
      i += 1;
    } else if (b == 0x8E) {
      if (at(i + 1) < 0xA1 || at(i + 1) > 0xDF) return false;
      i += 2;
    } else if (b == 0x8F) {
      if (!isEucByte(at(i + 1)) || !isEucByte(at(i + 2))) return false;
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

bool valid(std::string_view text, std::int32_t code) {
  if (code == jc::ccUtf8) return jc::IsValidUtf8(text);
  if (code == jc::ccEuc) return validEuc(text);
  return validSjis(text);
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
      } else if (b == 0x0E || b == 0x0F) {  // SO and SI: half-width katakana
        shifted_ = b == 0x0E;
      } else if (b == 0x1B) {
        const std::string_view escape = line.substr(i + 1, 2);
        if (escape == "$(" && i + 3 < n &&
            std::string_view("@BDOPQ").find(line[i + 3]) != std::string_view::npos) {
          // JIS X 0212 or 0213 (ESC $ ( D, as nkf -j writes EUC-JP's 0x8F)
          twoByte_ = true;
          kana_ = false;
          shifted_ = false;
          i += 3;
          continue;
        }
        if (escape == "$B" || escape == "$@") {
          twoByte_ = true;
          kana_ = false;
        } else if (escape == "(B" || escape == "(J" || escape == "(I") {
          twoByte_ = false;
          kana_ = escape == "(I";
        } else {
          ok = false;
          continue;
        }
        shifted_ = false;
        i += 2;
      } else if (kana_ || shifted_) {
        if (b >= 0x60 && b <= 0x7E) ok = false;  // no half-width katakana
      } else if (twoByte_ && b >= 0x21 && b <= 0x7E) {
        // A first byte without its second: the load reads the byte after it
        // (ESC, a line break) again as a first byte, and so does this.
        const auto next = i + 1 < n ? static_cast<unsigned char>(line[i + 1]) : 0;
        if (next < 0x21 || next > 0x7E) {
          ok = false;
        } else {
          ++i;
        }
      }
    }
    return ok;
  }

 private:
  bool twoByte_ = false;
  bool kana_ = false;     // after ESC ( I
  bool shifted_ = false;  // after SO
};

bool hasCapital(std::string_view reading) {
  for (std::size_t i = 0; i < reading.size(); ++i) {
    const auto b = static_cast<unsigned char>(reading[i]);
    if (b >= 'A' && b <= 'Z') return true;
    if (jconvert::IsSjisLeadByte(b)) ++i;
  }
  return false;
}

// The words of a line seen so far, kept from line to line so that a file of
// many lines costs no allocation per line.
struct WordsSeen {
  std::vector<std::string_view> seen;
  std::vector<std::string_view> repeated;
};

// Everything but the bytes' validity, which depends on the file's code.
void checkFields(std::string_view line, bool followed, const ProblemReport& report,
                 WordsSeen& words) {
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
  std::string_view rest = line.substr(tab + 1);
  if (rest.empty()) {
    report(Problem::NoWords, {});
    return;
  }
  std::vector<std::string_view>& seen = words.seen;
  std::vector<std::string_view>& repeated = words.repeated;
  seen.clear();
  repeated.clear();
  bool empty = false;
  while (true) {
    const std::size_t next = rest.find('\t');
    const std::string_view word = rest.substr(0, next);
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
    rest.remove_prefix(next + 1);
  }
  if (empty) report(Problem::EmptyWord, {});
}

enum class Break { None, Lf, Cr, CrLf };

struct Line {
  std::size_t start;
  std::size_t size;
  Break end;
};

// The lines as the editor's load splits them (CR LF, CR and LF each end one,
// a final break adds no line) but past any NUL, which cmigemo reads on from;
// into lines, cleared first.
void splitLines(std::string_view text, std::vector<Line>& lines) {
  lines.clear();
  std::size_t start = 0;
  const std::size_t n = text.size();
  if (std::memchr(text.data(), '\r', n) == nullptr) {
    // The usual text: one search a line.
    while (start < n) {
      const void* lf = std::memchr(text.data() + start, '\n', n - start);
      const std::size_t end =
          lf == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
      lines.push_back({start, end - start, lf == nullptr ? Break::None : Break::Lf});
      start = end + 1;
    }
    return;
  }
  while (start < n) {
    const std::size_t end = LineEnd(text, start);
    Break kind = end == n ? Break::None : Break::Lf;
    std::size_t next = end + 1;
    if (end < n && text[end] == '\r') {
      const bool lf = end + 1 < n && text[end + 1] == '\n';
      kind = lf ? Break::CrLf : Break::Cr;
      next += lf ? 1 : 0;
    }
    lines.push_back({start, end - start, kind});
    start = next;
  }
}

// A line of the file as Shift_JIS, as the load would make it.
std::string toSjis(std::string_view raw, std::int32_t code, CharTable& table) {
  if (code == jc::ccUtf8) return Utf8ToSjisText(raw, table);
  if (code == jc::ccEuc) return EucToSjisText(raw, table);
  if (code == jc::ccJis || code == jc::ccJisOld) return jc::JisToSjis(raw);
  return std::string(raw);
}

// The code the load reads bytes in (as DecodeFileText decides it), with the
// table made ready for it.
std::int32_t loadCode(std::string_view bytes, CharTable& table) {
  std::int32_t code = jc::DetectFileCharCode(bytes);
  if (code == jc::ccEucOrSjis) code = jc::ccEuc;
  if (code == jc::ccUtf8) table.setAcceptsNew(CharTable::Accepts::Anything);
  if (code == jc::ccEuc) table.setAcceptsNew(CharTable::Accepts::EucPlane2);
  return code;
}

// The file is converted a piece at a time, each piece ending after an LF: one
// conversion of many lines is far cheaper than one per line, and a piece's
// conversion is all the memory the check takes beyond the file's bytes. JIS
// carries its mode from line to line and is converted whole.
constexpr std::size_t kPieceBytes = 256 * 1024;

std::size_t pieceEnd(std::string_view bytes, std::size_t start, std::int32_t code) {
  if (code == jc::ccJis || code == jc::ccJisOld) return bytes.size();
  if (bytes.size() - start <= kPieceBytes) return bytes.size();
  const void* lf =
      std::memchr(bytes.data() + start + kPieceBytes, '\n', bytes.size() - start - kPieceBytes);
  return lf == nullptr ? bytes.size()
                       : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) + 1;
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
  if (!validSjis(line)) report(Problem::InvalidBytes, CharCodeName(jc::ccSjis));
  WordsSeen words;
  checkFields(line, followed, report, words);
}

std::int64_t CheckDictionaryFile(std::string_view bytes, const FileProblemReport& report) {
  std::int64_t problems = 0;
  std::int64_t lineNumber = 0;
  CharTable table;
  const ProblemReport onLine = [&](Problem problem, std::string_view detail) {
    ++problems;
    report(lineNumber, problem, detail, table);
  };
  const std::int32_t code = loadCode(bytes, table);
  const bool bom = code == jc::ccUtf8 && jc::HasUtf8Bom(bytes);

  // A line is followed when a line that is not empty comes after it: when the
  // file's last byte that ends no line lies beyond it.
  std::size_t lastContent = bytes.size();
  while (lastContent > 0 && (bytes[lastContent - 1] == '\n' || bytes[lastContent - 1] == '\r')) {
    --lastContent;
  }
  bool seenCrLf = false;
  bool seenCr = false;

  JisReader jis;
  WordsSeen words;
  std::vector<Line> raw;
  std::vector<Line> sjis;
  std::string converted;
  std::string lineText;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = pieceEnd(bytes, start, code);
    const std::string_view piece = bytes.substr(start, end - start);
    std::string_view pieceText = piece;
    const bool first = start == 0;
    if (code == jc::ccUtf8 || code == jc::ccEuc || code == jc::ccJis || code == jc::ccJisOld) {
      converted = toSjis(first && bom ? piece.substr(jc::kUtf8Bom.size()) : piece, code, table);
      pieceText = converted;
    }
    splitLines(piece, raw);
    // Text that is not converted is its own Shift_JIS.
    if (pieceText.data() != piece.data()) splitLines(pieceText, sjis);
    const std::vector<Line>& sjisLines = pieceText.data() != piece.data() ? sjis : raw;
    // No byte of a line break is part of a character in any of the codes
    // but JIS, so a piece that is valid as a whole has only valid lines.
    const bool jisCode = code == jc::ccJis || code == jc::ccJisOld;
    const bool allValid = !jisCode && valid(piece, code);
    const bool anyNul = std::memchr(piece.data(), 0, piece.size()) != nullptr;
    // The conversion serves when it keeps the lines as they were.
    const bool linesKept = sjisLines.size() == raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      ++lineNumber;
      const std::string_view rawLine = piece.substr(raw[i].start, raw[i].size);
      if (first && i == 0 && rawLine.starts_with(jc::kUtf8Bom)) onLine(Problem::ByteOrderMark, {});
      if (raw[i].end == Break::CrLf && !seenCrLf) {
        seenCrLf = true;
        onLine(Problem::CrLfBreaks, {});
      }
      if (raw[i].end == Break::Cr && !seenCr) {
        seenCr = true;
        onLine(Problem::CrBreaks, {});
      }
      if (anyNul && std::memchr(rawLine.data(), 0, rawLine.size()) != nullptr) {
        onLine(Problem::NulByte, {});
      }
      if (!allValid && !(jisCode ? jis.valid(rawLine) : valid(rawLine, code))) {
        onLine(Problem::InvalidBytes, CharCodeName(code));
      }
      std::string_view line;
      if (linesKept) {
        line = pieceText.substr(sjisLines[i].start, sjisLines[i].size);
      } else {
        lineText = toSjis(first && i == 0 && bom ? rawLine.substr(jc::kUtf8Bom.size()) : rawLine,
                          code, table);
        line = lineText;
      }
      const bool followed = lastContent > start + raw[i].start + raw[i].size;
      checkFields(line, followed, onLine, words);
    }
    start = end;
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

std::vector<LoadedFileProblem> ProblemsLostOnLoad(std::string_view source, std::string_view text) {
  std::vector<LoadedFileProblem> lost;
  CheckDictionaryFile(
      source, [&](std::int64_t line, Problem problem, std::string_view detail, const CharTable&) {
        if (problem == Problem::InvalidBytes) {
          lost.push_back(LoadedFileProblem{line, problem, std::string(detail), {}});
        }
      });
  // The readings, in one walk over the text's lines, which the conversion
  // left where they were.
  std::int64_t line = 1;
  std::size_t start = 0;
  for (LoadedFileProblem& problem : lost) {
    while (line < problem.line && start < text.size()) {
      const std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) {
        start = text.size();
        break;
      }
      start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
      ++line;
    }
    if (line != problem.line) break;
    const std::string_view rest = text.substr(start);
    problem.reading = std::string(ReadingOf(rest.substr(0, rest.find_first_of("\r\n"))));
  }
  return lost;
}

std::string DescribeLoadedFileProblem(const LoadedFileProblem& problem) {
  std::string text(u8"[読み込んだファイル] "_sjis);
  text += std::to_string(problem.line);
  text += u8" 行目"_sjis;
  if (!problem.reading.empty()) {
    text += u8"の読み["_sjis;
    text += problem.reading;
    text += "]";
  }
  text += ": ";
  text += DescribeProblem(problem.problem, problem.detail);
  if (problem.problem == Problem::InvalidBytes) {
    text +=
        u8"。読み込みで別の文字に置き換えたので、辞書にも保存するファイルにもそのバイトはない"_sjis;
  }
  return text;
}

std::int32_t WordOfProblem(const std::vector<std::string>& words, Problem problem,
                           std::string_view detail) {
  if (problem != Problem::RepeatedWord && problem != Problem::BlankEdgedWord &&
      problem != Problem::EmptyWord) {
    return -1;
  }
  // An empty word has no detail: it is the word itself.
  const std::string_view wanted = problem == Problem::EmptyWord ? std::string_view() : detail;
  // A repeated word is named at its second place: the first is the one to keep.
  int before = problem == Problem::RepeatedWord ? 1 : 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == wanted && before-- == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

}  // namespace yomiku::dictionary
