// The settings file: an INI text held in memory, read once and written back
// whole, with the reading and writing rules the program has always had.
//
// The text is Shift_JIS bytes. On reading, CR LF, CR and LF each end a line
// and a NUL byte ends the text. Each line is trimmed of every byte up to and
// including the space at both ends; empty lines and lines beginning with ";"
// are skipped, lines before the first section are ignored. "[name]" opens a
// section (a name met twice gives two sections; the later one is read and
// written to). Other lines are entries "name=value" (both sides trimmed) or,
// without "=", keyless lines that are kept and written back as they are.
// Section and key names match without regard to ASCII letter case, and of
// several matching entries the last one is read and replaced.
//
// Writing rewrites the whole file with CR LF: for each section "[name]", its
// lines, then one empty line. Comments, blank lines and lines before the first
// section are therefore lost at every rewrite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::platform {

// The settings file of the program at programPath: its full path with the
// extension (from the last "." of the file name on) replaced by ".ini", or
// ".ini" appended when the file name holds no ".".
std::filesystem::path SettingsFilePath(const std::filesystem::path& programPath);

class IniFile {
 public:
  // Reads the file at path if it exists; a missing file gives an empty text.
  // A file that exists but cannot be read throws EFOpenError "ファイル %s は開
  // けません" with the full path (or EReadError / EConvertError from
  // ReadWholeFile when reading fails part-way or the file is too large).
  explicit IniFile(const std::filesystem::path& path);

  // Parses bytes as if read from a file, without touching the disk. With a
  // path, updateFile() writes there; fromBytes({}, path) is an empty text for
  // a file that could not be read and is to be written afresh.
  static IniFile fromBytes(std::string_view bytes, const std::filesystem::path& path = {});

  // The full path of the file (empty for fromBytes without a path).
  const std::filesystem::path& path() const { return path_; }

  // Whether the bytes were read as text to their end: false when a NUL cut
  // them short or they hold a control byte other than TAB, CR and LF, which no
  // settings file holds (binary data that a rewrite would not keep).
  bool readWhole() const { return bytesNotReadWhole_.empty(); }
  // Writes the bytes read, as they were, to copyPath (replacing a file of
  // that name), before a file that was not read whole is rewritten; only
  // such a file keeps its bytes. Throws as SafeFileWriter does.
  void writeBytesReadTo(const std::filesystem::path& copyPath) const;

  // The value, also when empty; defaultValue when the section or key is
  // missing.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$" (at
  // least one digit). Decimal must lie in the 32-bit signed range; hexadecimal
  // may have up to 32 significant bits and is taken as their pattern, so
  // "$80000005" is -2147483643. Anything else, also an empty value, gives
  // defaultValue.
  std::int32_t readInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  // An integer (default 1 or 0) that is true when it is not 0; "true" is no
  // number and gives the default.
  bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // A 32-bit colour read as an integer (bit pattern kept): red in the lowest
  // byte, or a system colour when the top bit is set.
  std::uint32_t readColor(std::string_view section, std::string_view key,
                          std::uint32_t defaultValue) const;

  // Sets key=value in section: in place of the last matching entry, else at
  // the end of the section; a missing section is added at the end of the file.
  // The key is written as spelled here; an existing section keeps the spelling
  // of the file. The value must not hold a line break or a NUL, and blanks at
  // its ends are lost when the file is read again.
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  // Whether value reads back as it was written: it holds no CR, LF or NUL,
  // which would end the line or the whole text.
  static bool CanHoldValue(std::string_view value);
  // Signed decimal.
  void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
  // "1" or "0".
  void writeBool(std::string_view section, std::string_view key, bool value);
  // Signed decimal of the 32-bit pattern: 0x80000005 is written -2147483643.
  void writeColor(std::string_view section, std::string_view key, std::uint32_t value);

  // The bytes updateFile() writes.
  std::string text() const;

  // Writes text() to path(). The bytes go to a new file beside it that is then
  // renamed over it, so a failure leaves the old file as it was; a symbolic
  // link is followed, not replaced. Throws EFCreateError "ファイル %s を作成で
  // きません" with the full path when the file cannot be written.
  void updateFile() const;

 private:
  struct Line {
    bool isEntry = false;
    std::string name;   // the entry's name, or the whole keyless line
    std::string value;  // entries only
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  IniFile() = default;
  void parse(std::string_view bytes);
  const Line* findEntry(std::string_view section, std::string_view key) const;

  std::filesystem::path path_;
  std::vector<Section> sections_;
  std::string bytesNotReadWhole_;
};

}  // namespace yomiku::platform
