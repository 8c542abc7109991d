// The program's Shift_JIS text to and from UTF-8 and EUC-JP, through the
// loaded dictionary's CharTable, so that every character of a file comes back
// as it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/char_table.h"
#include "platform/text_buffer.h"

namespace yomiku::dictionary {

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// Text written in another code, with the place of the first character that
// code cannot hold (kNoPosition when there is none): a byte that begins no
// Shift_JIS character, a code with no character, a character of the table that
// the code has no room for.
struct EncodedText {
  std::string bytes;
  std::size_t unheldAt = kNoPosition;  // an offset into the Shift_JIS text
};

// A file's UTF-8 text as Shift_JIS. A character Shift_JIS lacks, the second
// form of a doubly mapped code (the first form the file uses for a code is the
// code's character in this dictionary) and each byte that is not part of a
// well-formed sequence get a code of table. Throws CharTableFull when the free
// codes run out.
std::string Utf8ToSjisText(std::string_view utf8, CharTable& table);

// The same for a file's text that the caller gives up, after its first `skip`
// bytes (a byte-order mark): converted in its own storage, which well-formed
// UTF-8 never outgrows, so the load needs no second buffer.
std::string Utf8ToSjisTextInPlace(std::string&& text, std::size_t skip, CharTable& table);
platform::TextBuffer Utf8ToSjisTextInPlace(platform::TextBuffer&& text, std::size_t skip,
                                           CharTable& table);

// Utf8ToSjisTextInPlace of a file's text in pieces, each converted on its own
// (on several cores: nothing is shared), then given the codes of the table in
// the text's order. A piece of well-formed UTF-8 that begins at `offset` of
// the text is converted in its own bytes; the characters that the table or
// the doubly mapped codes decide are appended to deferred, each with its
// place in the text and in the converted piece, which the caller moves to
// the place in the whole Shift_JIS text. Returns the converted length;
// kNoPosition when the piece is not well-formed (then partly converted).
struct DeferredCharacter {
  char32_t c;
  std::size_t at;   // in the text
  std::size_t out;  // in the converted text
};
std::size_t Utf8PieceToSjisInPlace(char* text, std::size_t size, std::size_t offset,
                                   std::vector<DeferredCharacter>& deferred);
// Writes the codes of the deferred characters of all pieces, in the text's
// order, at their places of sjis, as Utf8ToSjisText gives them, the table's
// included. Throws CharTableFull when the free codes run out.
void GiveDeferredCodes(char* sjis, const std::vector<DeferredCharacter>& deferred,
                       CharTable& table);
inline void GiveDeferredCodes(std::string& sjis, const std::vector<DeferredCharacter>& deferred,
                              CharTable& table) {
  GiveDeferredCodes(sjis.data(), deferred, table);
}

// Shift_JIS as UTF-8, for a file (what cannot be written is marked by
// unheldAt and written as U+FFFD) or for the screen (the bytes of a broken
// sequence that the table keeps show as U+FFFD too).
enum class Utf8For { File, Screen };
EncodedText SjisToUtf8Text(std::string_view sjis, const CharTable& table,
                           Utf8For use = Utf8For::File);
// The same into the room of `room` (at least SjisToUtf8Room of the text's
// size is used as it is), so that a large text can go into memory the caller
// has prepared (platform's LargeBuffer).
EncodedText SjisToUtf8Text(std::string_view sjis, const CharTable& table, Utf8For use,
                           std::string&& room);
std::size_t SjisToUtf8Room(std::size_t bytes);

// The models of the two conversions above, one character at a time, which the
// fast ones must match byte for byte and table for table (for tests and
// benchmarks).
std::string Utf8ToSjisTextModel(std::string_view utf8, CharTable& table);
EncodedText SjisToUtf8TextModel(std::string_view sjis, const CharTable& table,
                                Utf8For use = Utf8For::File);

// Typed text (UTF-8) as Shift_JIS: both forms of a doubly mapped code give the
// code, a character of table keeps its code, and a character Shift_JIS lacks
// gets a new code when table.acceptsNewCharacters(). Nothing when a character
// can have no code or the text is not UTF-8.
std::optional<std::string> TypedUtf8ToSjis(std::string_view utf8, CharTable* table);

// EUC-JP as EucToSjis reads it, except that each three-byte 0x8F character
// gets a code of table. Throws CharTableFull when the free codes run out.
std::string EucToSjisText(std::string_view euc, CharTable& table);
// The same for a file's text that the caller gives up: without 0x8F
// characters it is converted in its own bytes.
std::string EucToSjisTextInPlace(std::string&& euc, CharTable& table);
platform::TextBuffer EucToSjisTextInPlace(platform::TextBuffer&& euc, CharTable& table);

// Shift_JIS as EUC-JP (SjisToEuc), writing the 0x8F characters of table back.
EncodedText SjisToEucText(std::string_view sjis, const CharTable& table);

// The place of the first character of sjis that a file in code cannot hold
// (see EncodedText), kNoPosition when all can be held; for Shift_JIS, which
// needs no table of its own, EUC-JP (SjisToEucText's unheldAt) and JIS,
// which hold of the table only EUC-JP's 0x8F characters.
std::size_t FirstUnheldForSjis(std::string_view sjis, const CharTable& table);
std::size_t FirstUnheldForEuc(std::string_view sjis, const CharTable& table);
std::size_t FirstUnheldForJis(std::string_view sjis, const CharTable& table);

// The walk under the three above, as its calls until limit of them: (i, code)
// for a character at i whose code the table gives a character of its own, (i, 0)
// for a byte at i that EUC-JP and JIS cannot write. By the fast walk or its
// model, one character at a time, which the fast one must match (for tests).
std::vector<std::pair<std::size_t, std::uint16_t>> SjisPairWalk(std::string_view sjis,
                                                                const CharTable& table, bool fast,
                                                                std::size_t limit = kNoPosition);

// The character at the start of sjis as the user knows it: "U+1F600" style,
// for messages.
std::string DescribeCharacter(std::string_view sjis, const CharTable& table);

}  // namespace yomiku::dictionary
