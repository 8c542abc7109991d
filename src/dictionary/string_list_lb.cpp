#include "dictionary/string_list_lb.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dictionary/save_order.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

TStringListLB TStringListLB::Borrowing(std::vector<std::string_view> lines) {
  TStringListLB list;
  list.lines_ = std::move(lines);
  return list;
}

void TStringListLB::add(std::string_view line) {
  lines_.emplace_back(owned_.emplace_back(line));
}

namespace {

// Lines copied between two growths of the text: few enough that the bytes
// each growth zero-fills are still in the cache when the copies overwrite
// them, instead of a pass of their own over the whole text.
constexpr std::size_t kLinesPerGrowth = 256;
// Borrowed lines may lie anywhere in memory; asking for the one a little
// ahead hides most of the wait for each.
constexpr std::size_t kAhead = 16;

}  // namespace

std::string TStringListLB::GetTextStrLB(std::int32_t returnCode) const {
  const std::string_view lineBreak = returnCode == jc::rcCr   ? std::string_view("\r")
                                     : returnCode == jc::rcLf ? std::string_view("\n")
                                                              : std::string_view("\r\n");
  std::size_t total = 0;
  for (const std::string_view line : lines_) total += line.size() + lineBreak.size();
  std::string text;
  text.reserve(total);  // the one allocation; the growths below stay within it
  const std::size_t n = lines_.size();
  for (std::size_t first = 0; first < n; first += kLinesPerGrowth) {
    const std::size_t last = std::min(n, first + kLinesPerGrowth);
    std::size_t bytes = 0;
    for (std::size_t k = first; k < last; ++k) bytes += lines_[k].size() + lineBreak.size();
    std::size_t at = text.size();
    text.resize(at + bytes);
    char* out = text.data();
    for (std::size_t k = first; k < last; ++k) {
      if (k + kAhead < n) __builtin_prefetch(lines_[k + kAhead].data());
      const std::string_view line = lines_[k];
      std::copy(line.begin(), line.end(), out + at);  // a borrowed empty line may have no data
      at += line.size();
      std::memcpy(out + at, lineBreak.data(), lineBreak.size());
      at += lineBreak.size();
    }
  }
  return text;
}

void TStringListLB::SaveToStreamLB(platform::ByteSink& stream, std::int32_t charCode,
                                   std::int32_t returnCode) const {
  std::string text = GetTextStrLB(returnCode);
  // ConvertCharCode returns any other target's text as it is; skipping it
  // then saves the detection and a copy of the whole file.
  if (charCode == jc::ccJis || charCode == jc::ccEuc || charCode == jc::ccSjis) {
    text = jc::ConvertCharCodeOwned(std::move(text), charCode);
  }
  if (text.empty()) return;
  if (stream.write(text) != text.size()) {
    throw platform::EWriteError(std::string(u8"ストリームへの書き込みエラー"_sjis));
  }
}

TStringListLB::Backup TStringListLB::SaveToFileLB(const std::filesystem::path& fileName,
                                                  std::int32_t charCode, std::int32_t returnCode,
                                                  bool keepBackup) const {
  // Opened first, as the file was: a target that cannot be written is refused
  // before anything is composed.
  platform::SafeFileWriter file(fileName);
  SaveToStreamLB(file, charCode, returnCode);
  std::optional<std::filesystem::path> backupPath;
  if (keepBackup) backupPath = BackupFileName(file.target());
  return file.commit(backupPath);
}

}  // namespace yomiku::dictionary
