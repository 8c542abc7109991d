// How a dictionary file is written: its character code, its line breaks, its
// byte-order mark, the escape its JIS text returns to one-byte mode with and
// the form of its JIS half-width katakana;
// found on load, chosen for a save, and the two conversions between the file's
// bytes and the program's Shift_JIS text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/char_table.h"
#include "dictionary/unicode_text.h"
#include "jconvert/jconvert.h"
#include "jconvert/unicode.h"
#include "platform/text_buffer.h"

namespace yomiku::dictionary {

struct FileFormat {
  std::int32_t charCode = jconvert::ccAscii;                // as DetectFileCharCode names it
  std::int32_t returnCode = jconvert::rcNone;               // as DetectReturnCode names it
  bool bom = false;                                         // UTF-8 only
  jconvert::JisAscii jisAscii = jconvert::JisAscii::Ascii;  // JIS only
  // JIS only: half-width katakana after ESC ( I or between SO and SI.
  jconvert::JisKana jisKana = jconvert::JisKana::Escape;
  // JIS only: the planes of EUC-JP's 0x8F characters (ESC $ ( D, ESC $ ( P).
  jconvert::JisPlane jisPlane = jconvert::JisPlane::ByRow;
  // The bytes read whole as EUC-JP and as Shift_JIS; charCode is then ccEuc.
  bool eucOrSjis = false;

  bool operator==(const FileFormat&) const = default;
};

// The file's text as Shift_JIS, with its format; the characters beyond
// Shift_JIS go into table, which starts empty, with codes that do not depend
// on the order of the file's lines (GiveCodesInCharacterOrder). Any bytes
// load: text that is neither UTF-8, EUC-JP nor JIS stays as it is. Throws
// CharTableFull when the free codes run out. readsWhole, when given, says
// whether every byte read as a whole character of the code found (as
// DetectCharCode reads EUC-JP and Shift_JIS; UTF-8 is found only so; for
// JIS, whether JIS carries every character read, JisCarriesWhole): then a
// save in the same code, whatever the order of its lines, reads back as that
// code and the same characters. replacedSource, when given with readsWhole,
// receives the bytes as they were when a conversion (EUC-JP, JIS) did not
// read them whole and so may have replaced some, for the caller to name what
// the text lost; a Shift_JIS text keeps its bytes and gives none.
// A Shift_JIS file's bytes are returned as they are, in their own buffer.
platform::TextBuffer DecodeFileText(platform::TextBuffer bytes, FileFormat& format,
                                    CharTable& table, bool* readsWhole = nullptr,
                                    std::string* replacedSource = nullptr);

// Shift_JIS text as the bytes of a file in format (the line breaks are the
// caller's). unheldAt names the first character the code cannot hold; the
// bytes are then not to be written.
EncodedText EncodeFileText(std::string sjis, const FileFormat& format, const CharTable& table);

// EncodeFileText(sjis, format, table).unheldAt, without writing the bytes
// where the code allows: whether a text can be written before any of it is.
std::size_t FirstUnheld(std::string_view sjis, const FileFormat& format, const CharTable& table);

// Whether text typed into a dictionary of charCode comes back from its file
// unchanged: EUC-JP and JIS have no room for the first bytes 0xF0-0xFC that
// are not 0x8F characters of the table; every other code holds it all.
bool CodeCanHold(std::string_view sjis, std::int32_t charCode, const CharTable& table);

// The format a save writes, from the file's own and the two save settings:
// charIndex 0 the file's own code, 1 Shift_JIS, 2 EUC-JP, 3 JIS, 4 UTF-8;
// returnIndex 0 the file's own line breaks, 1 CR LF, 2 LF, 3 CR. An index
// outside the list counts as 0.
FileFormat SaveFormat(const FileFormat& file, std::int32_t charIndex, std::int32_t returnIndex);

// The code's name in messages: "UTF-8", "EUC-JP", "JIS", or "Shift_JIS" for
// any other code (what a save writes for them).
std::string_view CharCodeName(std::int32_t charCode);

// The format in words for the debug pane: "UTF-8 (BOM), CR+LF".
std::string DescribeFormat(const FileFormat& format);

}  // namespace yomiku::dictionary
