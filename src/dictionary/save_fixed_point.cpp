#include "dictionary/save_fixed_point.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/check_entries.h"
#include "dictionary/file_format.h"
#include "dictionary/loadable_text.h"
#include "dictionary/reading_order.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

namespace {

std::string_view LineBreak(std::int32_t returnCode) {
  return returnCode == jc::rcCr ? "\r" : returnCode == jc::rcLf ? "\n" : "\r\n";
}

// The Shift_JIS text a save composes: the lines by the length of their
// reading, longest first, each with its TAB, empty lines left out.
std::string SaveText(const EntryList& list, std::string_view lineBreak) {
  std::vector<std::vector<std::int32_t>> byLength;
  for (std::int32_t i = 0; i < list.count(); ++i) {
    const std::string_view line = list.line(i);
    if (line.empty()) continue;
    const std::size_t length = ReadingOf(line).size();
    if (length >= byLength.size()) byLength.resize(length + 1);
    byLength[length].push_back(i);
  }
  std::string text;
  for (std::size_t length = byLength.size(); length-- > 0;) {
    for (const std::int32_t i : byLength[length]) {
      const std::string_view line = list.line(i);
      text += line;
      if (line.find('\t') == std::string_view::npos) text += '\t';
      text += lineBreak;
    }
  }
  return text;
}

// A text of ASCII alone is named so; every other code as messages name it.
std::string_view CodeName(std::int32_t code) {
  return code == jc::ccAscii ? "ASCII" : CharCodeName(code);
}

// The line at index k of a text whose lines end in lineBreak.
std::string_view LineAt(std::string_view text, std::string_view lineBreak, std::size_t k) {
  std::size_t from = 0;
  for (; k > 0 && from < text.size(); --k) {
    const std::size_t end = text.find(lineBreak, from);
    if (end == std::string_view::npos) return {};
    from = end + lineBreak.size();
  }
  return text.substr(from, text.find(lineBreak, from) - from);
}

// Index of the first line that differs between a and b.
std::size_t FirstDifferentLine(std::string_view a, std::string_view b, std::string_view lineBreak) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::size_t lines = 0;
  for (std::size_t from = 0;; ++lines) {
    const std::size_t end = a.find(lineBreak, from);
    if (end == std::string_view::npos || end >= at) return lines;
    from = end + lineBreak.size();
  }
}

std::string ReadCodeMessage(std::int32_t code, std::int32_t readAs) {
  return std::string(u8"保存すると "_sjis) + std::string(CodeName(code)) +
         std::string(u8" でなく "_sjis) + std::string(CodeName(readAs)) +
         std::string(u8" のファイルとして読まれてしまう（"_sjis) + std::string(CodeName(code)) +
         std::string(u8" の文字にならないバイトがある）ので、読み込みません"_sjis);
}

std::string NotBackMessage(std::string_view reading, std::int32_t code) {
  return std::string(u8"読み「"_sjis) + std::string(reading) +
         std::string(u8"」の行は保存して読み直すと元に戻らない（"_sjis) +
         std::string(CodeName(code)) +
         std::string(u8" の文字にならないバイトがある）ので、このファイルは読み込みません"_sjis);
}

}  // namespace

std::string SaveDoesNotComeBack(const EntryList& list, const FileFormat& format,
                                const CharTable& table) {
  const FileFormat saved = SaveFormat(format, 0, 0);
  const std::string_view lineBreak = LineBreak(saved.returnCode);
  const std::string sjis = SaveText(list, lineBreak);
  const EncodedText first = EncodeFileText(sjis, saved, table);
  if (first.unheldAt != kNoPosition) return {};

  const LoadableText loadable = FindLoadableText(first.bytes);
  FileFormat again;
  CharTable againTable;
  platform::TextBuffer back;
  try {
    back = DecodeFileText(first.bytes, again, againTable);
  } catch (const CharTableFull&) {
    return ReadCodeMessage(saved.charCode, again.charCode);
  }
  const bool jis = again.charCode == jc::ccJis || again.charCode == jc::ccJisOld;
  if (loadable.refusal != LoadableText::Refusal::None ||
      (!jis && loadable.escapeAt != std::string_view::npos)) {
    return ReadCodeMessage(saved.charCode, again.charCode);
  }
  // The next load in full: its sort and check pass may put lines whose text
  // came back changed in other places.
  EntryList reloaded;
  reloaded.adoptText(std::move(back));
  std::size_t firstMeet;
  reloaded.sort(&firstMeet);
  CheckEntries(reloaded, firstMeet, nullptr, nullptr);
  const std::string sjisAgain = SaveText(reloaded, lineBreak);
  const EncodedText second = EncodeFileText(sjisAgain, SaveFormat(again, 0, 0), againTable);
  if (second.unheldAt != kNoPosition) {
    // The next save would refuse a character this one wrote.
    const std::string_view text(sjisAgain);
    const std::size_t lineStart = text.substr(0, second.unheldAt).rfind(lineBreak);
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + lineBreak.size();
    return NotBackMessage(ReadingOf(text.substr(from)), saved.charCode);
  }
  // ASCII is no other code: a JIS file of ASCII alone is written as ASCII,
  // and an ASCII file that gains kana in Shift_JIS is Shift_JIS. The same
  // bytes read in another code are other characters.
  const std::int32_t readAs = SaveFormat(again, 0, 0).charCode;
  const auto plain = [](std::int32_t code) { return code == jc::ccAscii || code == jc::ccSjis; };
  if (readAs != saved.charCode &&
      !(readAs == jc::ccAscii || (plain(saved.charCode) && plain(readAs)))) {
    return ReadCodeMessage(saved.charCode, again.charCode);
  }
  if (second.bytes == first.bytes) return {};
  const std::string_view line =
      LineAt(sjis, lineBreak, FirstDifferentLine(first.bytes, second.bytes, lineBreak));
  return NotBackMessage(ReadingOf(line), saved.charCode);
}

}  // namespace yomiku::dictionary
