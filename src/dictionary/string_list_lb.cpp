#include "dictionary/string_list_lb.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "dictionary/file_format.h"
#include "dictionary/on_threads.h"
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

namespace {

const CharTable& NoTable() {
  static const CharTable table;
  return table;
}

FileFormat FormatOf(std::int32_t charCode, std::int32_t returnCode) {
  FileFormat format;
  format.charCode = charCode;
  format.returnCode = returnCode;
  format.jisAscii = jc::JisAscii::Roman;
  format.jisKana = jc::JisKana::FullWidth;
  return format;
}

// The message for the character at position of the composed text: the
// character itself, its code point and the reading of its line.
std::string UnheldMessage(std::string_view text, std::size_t position, std::int32_t charCode,
                          const CharTable& table) {
  const std::size_t lineStart = text.find_last_of("\r\n", position);
  const std::size_t begin = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  const std::string_view line = text.substr(begin, text.find_first_of("\r\n", begin) - begin);
  const std::string_view reading = line.substr(0, line.find('\t'));
  const std::string_view rest = text.substr(position);
  const auto lead = static_cast<std::uint8_t>(rest[0]);
  const bool pair = rest.size() >= 2 && ((lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0);
  std::string message(u8"読み「"_sjis);
  message += reading;
  message += u8"」の文字「"_sjis;
  message += rest.substr(0, pair ? 2 : 1);
  message += u8"」("_sjis;
  message += DescribeCharacter(rest, table);
  message += u8")は"_sjis;
  message += CharCodeName(charCode);
  message += u8"で保存できないので、保存をやめました"_sjis;
  return message;
}

}  // namespace

void TStringListLB::SaveToStreamLB(platform::ByteSink& stream, const FileFormat& format,
                                   const CharTable& table) const {
  std::string text = GetTextStrLB(format.returnCode);
  // Only a code the writer was told converts; nothing is guessed from the text.
  EncodedText encoded = EncodeFileText(std::move(text), format, table);
  if (encoded.unheldAt != kNoPosition) {
    throw platform::EConvertError(
        UnheldMessage(GetTextStrLB(format.returnCode), encoded.unheldAt, format.charCode, table));
  }
  if (encoded.bytes.empty()) return;
  if (stream.write(encoded.bytes) != encoded.bytes.size()) {
    throw platform::EWriteError(std::string(u8"ストリームへの書き込みエラー"_sjis));
  }
}

void TStringListLB::SaveToStreamLB(platform::ByteSink& stream, std::int32_t charCode,
                                   std::int32_t returnCode) const {
  SaveToStreamLB(stream, FormatOf(charCode, returnCode), NoTable());
}

TStringListLB::Backup TStringListLB::SaveToFileLB(const std::filesystem::path& fileName,
                                                  std::int32_t charCode, std::int32_t returnCode,
                                                  bool keepBackup) const {
  return SaveToFileLB(fileName, FormatOf(charCode, returnCode), NoTable(), keepBackup);
}

namespace {

// Bytes of composed text for each piece a file is written in: enough to make
// a write worth its call, few enough that the pieces in flight, composed and
// converted, stay in the processor's cache instead of costing fresh memory
// the size of the whole file twice over.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

}  // namespace

void TStringListLB::composePiece(std::size_t first, std::size_t last, std::string_view lineBreak,
                                 std::string& text) const {
  std::size_t bytes = 0;
  for (std::size_t k = first; k < last; ++k) bytes += lines_[k].size() + lineBreak.size();
  text.resize(bytes);
  char* out = text.data();
  for (std::size_t k = first; k < last; ++k) {
    if (k + kAhead < last) __builtin_prefetch(lines_[k + kAhead].data());
    const std::string_view line = lines_[k];
    out = std::copy(line.begin(), line.end(), out);  // a borrowed empty line may have no data
    out = std::copy(lineBreak.begin(), lineBreak.end(), out);
  }
}

// Every code converts a line on its own (JIS is back in one-byte mode at each
// line end), so pieces of whole lines convert as the whole text does. While
// the caller's thread writes one round of pieces in file order, the next
// round is composed and converted on the other cores.
void TStringListLB::writePieces(platform::SafeFileWriter& file, const FileFormat& format,
                                const CharTable& table) const {
  const std::string_view lineBreak = format.returnCode == jc::rcCr   ? std::string_view("\r")
                                     : format.returnCode == jc::rcLf ? std::string_view("\n")
                                                                     : std::string_view("\r\n");
  struct Piece {
    std::size_t first = 0, last = 0;  // its lines
    std::string text;
    EncodedText encoded;
  };
  const std::size_t n = lines_.size();
  std::size_t total = 0;
  for (const std::string_view line : lines_) total += line.size() + lineBreak.size();
  const unsigned converters = WorkThreads(total, kPieceBytes);

  std::size_t nextLine = 0;
  const auto cut = [&](Piece& piece) {
    piece.first = nextLine;
    for (std::size_t bytes = 0; nextLine < n && (bytes < kPieceBytes || nextLine == piece.first);
         ++nextLine) {
      bytes += lines_[nextLine].size() + lineBreak.size();
    }
    piece.last = nextLine;
  };
  const auto convert = [&](Piece& piece) {
    FileFormat pieceFormat = format;
    pieceFormat.bom = format.bom && piece.first == 0;  // the mark only starts the file
    composePiece(piece.first, piece.last, lineBreak, piece.text);
    piece.encoded = EncodeFileText(std::move(piece.text), pieceFormat, table);
  };
  const auto write = [&](Piece& piece) {
    if (piece.encoded.unheldAt != kNoPosition) {
      // The temporary file goes with the writer; the target is untouched.
      composePiece(piece.first, piece.last, lineBreak, piece.text);
      throw platform::EConvertError(
          UnheldMessage(piece.text, piece.encoded.unheldAt, format.charCode, table));
    }
    file.write(piece.encoded.bytes);
    piece.text = std::move(piece.encoded.bytes);  // its memory, for a later piece
  };

  if (converters == 1) {
    Piece piece;
    while (nextLine < n) {
      cut(piece);
      convert(piece);
      write(piece);
    }
    return;
  }
  std::vector<Piece> ready(converters), next(converters);
  std::size_t readyCount = 0;
  while (readyCount > 0 || nextLine < n) {
    std::size_t nextCount = 0;
    while (nextCount < converters && nextLine < n) cut(next[nextCount++]);
    // A failure on any thread is rethrown here once all have ended, the
    // write's first: it stands earlier in the file.
    std::vector<std::exception_ptr> failures(nextCount + 1);
    OnThreads(static_cast<unsigned>(nextCount + 1), [&](unsigned t) {
      try {
        if (t == 0) {
          for (std::size_t k = 0; k < readyCount; ++k) write(ready[k]);
        } else {
          convert(next[t - 1]);
        }
      } catch (...) {
        failures[t] = std::current_exception();
      }
    });
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
    std::swap(ready, next);
    readyCount = nextCount;
  }
}

TStringListLB::Backup TStringListLB::SaveToFileLB(const std::filesystem::path& fileName,
                                                  const FileFormat& format, const CharTable& table,
                                                  bool keepBackup) const {
  // Opened first, as the file was: a target that cannot be written is refused
  // before anything is composed.
  platform::SafeFileWriter file(fileName);
  if (lines_.empty()) {
    SaveToStreamLB(file, format, table);  // a UTF-8 mark alone, or nothing
  } else {
    writePieces(file, format, table);
  }
  std::optional<std::filesystem::path> backupPath;
  if (keepBackup) backupPath = BackupFileName(file.target());
  return file.commit(backupPath);
}

}  // namespace yomiku::dictionary
