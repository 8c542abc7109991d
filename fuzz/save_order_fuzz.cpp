// What a save writes, on any entry list: the save order, the reading-only
// lines given their TAB, the text composed with each line break and written
// in each code into memory, and the backup name. The first byte chooses the
// file's format; the rest is the entry list's text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/entry_list.h"
#include "dictionary/file_format.h"
#include "dictionary/reading_order.h"
#include "dictionary/save_order.h"
#include "dictionary/string_list_lb.h"
#include "dictionary/unicode_text.h"
#include "fuzz_check.h"
#include "jconvert/jconvert.h"
#include "platform/byte_sink.h"
#include "platform/errors.h"

namespace jc = yomiku::jconvert;
using yomiku::dictionary::TStringListLB;

using yomiku::fuzz::Check;

namespace {

// Takes at most capacity bytes, as a disk that fills up does.
class MemorySink : public yomiku::platform::ByteSink {
 public:
  explicit MemorySink(std::size_t capacity) : capacity_(capacity) {}
  std::size_t write(std::string_view bytes) override {
    const std::size_t n = std::min(bytes.size(), capacity_ - bytes_.size());
    bytes_.append(bytes.substr(0, n));
    return n;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t capacity_;
  std::string bytes_;
};

std::string_view BreakOf(std::int32_t returnCode) {
  if (returnCode == jc::rcCr) return "\r";
  if (returnCode == jc::rcLf) return "\n";
  return "\r\n";
}

// The backup name as a plain model: the last component's extension replaced.
std::string ModelBackupName(std::string_view path) {
  const std::size_t start = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.substr(start).rfind('.');
  std::string out(dot == std::string_view::npos ? path : path.substr(0, start + dot));
  return out += ".bak";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Every code from ASCII to UTF-8, every line-break style and values past
  // them (CR LF), a byte-order mark or none, either JIS one-byte escape and
  // either form of JIS half-width katakana.
  yomiku::dictionary::FileFormat format;
  format.charCode = data[0] & 7;
  format.returnCode = (data[0] >> 3) & 7;
  format.bom = (data[0] & 0x40) != 0;
  format.jisAscii = (data[0] & 0x80) != 0 ? jc::JisAscii::Ascii : jc::JisAscii::Roman;
  // The mark's bit also picks the form of JIS half-width katakana.
  format.jisKana = format.bom ? jc::JisKana::ShiftOut : jc::JisKana::Escape;
  const std::int32_t returnCode = format.returnCode;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  Check(yomiku::dictionary::BackupFileName(text) == ModelBackupName(text));

  yomiku::dictionary::EntryList list;
  list.setText(text);
  std::vector<std::string> before;
  for (std::int32_t i = 0; i < list.count(); ++i) before.emplace_back(list.line(i));

  std::size_t skipped = 0;
  const TStringListLB output =
      yomiku::dictionary::BuildSaveList(list, [&](std::string_view) { ++skipped; });

  // The list changes only by the TAB of a reading-only line.
  Check(list.count() == static_cast<std::int32_t>(before.size()));
  std::vector<std::string> expected;
  std::size_t empty = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    std::string line = before[i];
    if (line.empty()) {
      ++empty;
    } else {
      if (line.find('\t') == std::string::npos) line += '\t';
      expected.push_back(line);
    }
    Check(list.line(static_cast<std::int32_t>(i)) == line);
  }
  Check(skipped == empty);

  // Longest reading first, each length in list order.
  std::stable_sort(
      expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return yomiku::dictionary::ReadingOf(a).size() > yomiku::dictionary::ReadingOf(b).size();
      });
  Check(output.count() == static_cast<std::int32_t>(expected.size()));
  std::string composed;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Check(output.line(static_cast<std::int32_t>(i)) == expected[i]);
    composed += expected[i];
    composed += BreakOf(returnCode);
  }
  Check(output.GetTextStrLB(returnCode) == composed);

  // Into memory: the encoder's bytes of the whole text, in one piece, or
  // nothing at all when a character cannot be held.
  const yomiku::dictionary::CharTable table;
  const yomiku::dictionary::EncodedText encoded =
      yomiku::dictionary::EncodeFileText(composed, format, table);
  MemorySink sink(encoded.bytes.size() + 1);
  try {
    output.SaveToStreamLB(sink, format, table);
    Check(encoded.unheldAt == yomiku::dictionary::kNoPosition);
    Check(sink.bytes() == encoded.bytes);
    if (format.charCode == jc::ccSjis) Check(sink.bytes() == composed);
  } catch (const yomiku::platform::EConvertError&) {
    Check(encoded.unheldAt != yomiku::dictionary::kNoPosition && sink.bytes().empty());
    return 0;
  }

  // A sink that takes less is an error, never a silent short file.
  if (!encoded.bytes.empty()) {
    MemorySink full(encoded.bytes.size() - 1);
    try {
      output.SaveToStreamLB(full, format, table);
      Check(false);
    } catch (const yomiku::platform::EWriteError&) {
    }
  }
  return 0;
}
