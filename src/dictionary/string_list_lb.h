// A list of lines that becomes the bytes of a file: each line followed by the
// chosen line break, the whole text converted to the chosen character code and
// handed over in one write.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/char_table.h"
#include "dictionary/file_format.h"
#include "platform/byte_sink.h"
#include "platform/safe_file_writer.h"

namespace yomiku::dictionary {

class TStringListLB {
 public:
  using Backup = platform::SafeFileWriter::Backup;

  TStringListLB() = default;
  // The lines are views, some into the list's own storage: a copy would
  // point into the original.
  TStringListLB(const TStringListLB&) = delete;
  TStringListLB& operator=(const TStringListLB&) = delete;
  TStringListLB(TStringListLB&&) = default;
  TStringListLB& operator=(TStringListLB&&) = default;

  // A list of lines whose bytes stay where they are, so that a large list is
  // composed straight from them: they must stay unchanged while the list
  // lives.
  static TStringListLB Borrowing(std::vector<std::string_view> lines);

  // Adds a copy of line.
  void add(std::string_view line);
  std::int32_t count() const { return static_cast<std::int32_t>(lines_.size()); }
  std::string_view line(std::int32_t i) const { return lines_.at(static_cast<std::size_t>(i)); }

  // Every line followed by CR (rcCr), LF (rcLf) or, for any other value,
  // CR LF; an empty list gives an empty text.
  std::string GetTextStrLB(std::int32_t returnCode) const;

  // Composes the text in format's line breaks, converts it to format's code
  // through table (the text is taken for Shift_JIS, whatever it looks like)
  // and writes it in one piece; an empty text writes nothing. A character the
  // code cannot hold throws EConvertError naming it and its line's reading
  // before anything is written; a short write throws EWriteError
  // "ストリームへの書き込みエラー".
  void SaveToStreamLB(platform::ByteSink& stream, const FileFormat& format,
                      const CharTable& table) const;
  // The same with no characters beyond Shift_JIS; JIS returns to one-byte
  // mode with ESC ( J and has its half-width katakana turned full-width.
  void SaveToStreamLB(platform::ByteSink& stream, std::int32_t charCode,
                      std::int32_t returnCode) const;

  // Replaces the file fileName with the text (see SafeFileWriter: the
  // previous file stays whole whatever fails). With keepBackup the previous
  // file is kept under BackupFileName of the file that is replaced.
  Backup SaveToFileLB(const std::filesystem::path& fileName, const FileFormat& format,
                      const CharTable& table, bool keepBackup = false) const;
  Backup SaveToFileLB(const std::filesystem::path& fileName, std::int32_t charCode,
                      std::int32_t returnCode, bool keepBackup = false) const;

 private:
  // Lines [first, last) each followed by lineBreak, into text.
  void composePiece(std::size_t first, std::size_t last, std::string_view lineBreak,
                    std::string& text) const;
  // The text composed, converted and written a piece of whole lines at a time.
  void writePieces(platform::SafeFileWriter& file, const FileFormat& format,
                   const CharTable& table) const;

  std::vector<std::string_view> lines_;
  // The lines given to add; a deque never moves what it holds.
  std::deque<std::string> owned_;
};

}  // namespace yomiku::dictionary
