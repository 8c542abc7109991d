// A list of lines that becomes the bytes of a file: each line followed by the
// chosen line break, the whole text converted to the chosen character code and
// handed over in one write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/safe_file_writer.h"

namespace yomiku::dictionary {

class TStringListLB {
 public:
  using Backup = platform::SafeFileWriter::Backup;

  void add(std::string_view line);
  // Room for lines of about bytes bytes in all, so that adding them does not
  // reallocate.
  void reserve(std::size_t lines, std::size_t bytes);
  std::int32_t count() const { return static_cast<std::int32_t>(spans_.size()); }
  std::string_view line(std::int32_t i) const;

  // Every line followed by CR (rcCr), LF (rcLf) or, for any other value,
  // CR LF; an empty list gives an empty text.
  std::string GetTextStrLB(std::int32_t returnCode) const;

  // Composes the text, converts it to charCode (following the code detected in
  // the composed text) and writes it in one piece; an empty text writes
  // nothing. A short write throws EWriteError "ストリームへの書き込みエラー".
  void SaveToStreamLB(platform::ByteSink& stream, std::int32_t charCode,
                      std::int32_t returnCode) const;

  // Replaces the file fileName with the text (see SafeFileWriter: the
  // previous file stays whole whatever fails). With keepBackup the previous
  // file is kept under BackupFileName of the file that is replaced.
  Backup SaveToFileLB(const std::filesystem::path& fileName, std::int32_t charCode,
                      std::int32_t returnCode, bool keepBackup = false) const;

 private:
  struct Span {
    std::size_t offset;
    std::size_t size;
  };
  std::string arena_;
  std::vector<Span> spans_;
};

}  // namespace yomiku::dictionary
