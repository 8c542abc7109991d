#include "dictionary/string_list_lb.h"

#include <cstring>
#include <utility>

#include "dictionary/save_order.h"
#include "jconvert/jconvert.h"
#include "jconvert/sjis_literal.h"
#include "platform/errors.h"

namespace yomiku::dictionary {

using namespace yomiku::literals;
namespace jc = yomiku::jconvert;

void TStringListLB::add(std::string_view line) {
  spans_.push_back({arena_.size(), line.size()});
  arena_.append(line);
}

void TStringListLB::reserve(std::size_t lines, std::size_t bytes) {
  spans_.reserve(lines);
  arena_.reserve(bytes);
}

std::string_view TStringListLB::line(std::int32_t i) const {
  const Span s = spans_.at(static_cast<std::size_t>(i));
  return {arena_.data() + s.offset, s.size};
}

std::string TStringListLB::GetTextStrLB(std::int32_t returnCode) const {
  const std::string_view lineBreak = returnCode == jc::rcCr   ? std::string_view("\r")
                                     : returnCode == jc::rcLf ? std::string_view("\n")
                                                              : std::string_view("\r\n");
  std::size_t total = 0;
  for (const Span& s : spans_) total += s.size + lineBreak.size();
  // Sized once; the copies below only fill it.
  std::string text(total, '\0');
  char* out = text.data();
  for (const Span& s : spans_) {
    std::memcpy(out, arena_.data() + s.offset, s.size);
    out += s.size;
    std::memcpy(out, lineBreak.data(), lineBreak.size());
    out += lineBreak.size();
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
