// Japanese character codes: detection of the code and line-break style of a
// byte string, and conversion between JIS (ISO-2022-JP), EUC-JP and Shift_JIS.
// Standard library only. No function fails on any input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yomiku::jconvert {

constexpr std::int32_t ccAscii = 0, ccBinary = 1, ccJis = 2, ccJisOld = 3, ccEuc = 4, ccSjis = 5,
                       ccEucOrSjis = 6;
constexpr std::int32_t rcNone = 0, rcCrLf = 1, rcCr = 2, rcLf = 3;
constexpr std::size_t BinaryScanLength = 512;

// The first bytes of Shift_JIS pairs, as the Windows code page has them
// (0x81-0x9F, 0xE0-0xFC), and the second bytes (0x40-0xFC but 0x7F).
constexpr bool IsSjisLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsSjisTrailByte(std::uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

std::int32_t DetectCharCode(std::string_view text);
std::int32_t DetectReturnCode(std::string_view text);
std::string ConvertCharCode(std::string_view text, std::int32_t target);
// Whether Shift_JIS text comes back unchanged from the given file code:
// EUC-JP has no room for the first bytes 0xF0-0xFC (the user-defined and IBM
// extension characters of the Windows code page), which a save would write as
// "?". Always true for Shift_JIS and for codes that are written unconverted.
bool FileCodeCanHold(std::string_view sjis, std::int32_t fileCode);
// The same for a text the caller gives up: a text that stays as it is comes
// back in its own storage, without a copy.
std::string ConvertCharCodeOwned(std::string&& text, std::int32_t target);

// JIS X 0212 and JIS X 0213 plane 2 (ESC $ ( D, ESC $ ( P) become EUC-JP's
// 0x8F characters; JisToSjis, which has no room for them, reads them as JIS
// X 0208 pairs.
std::string JisToEuc(std::string_view text);
std::string EucToJis(std::string_view text);
std::string JisToSjis(std::string_view text);
// The same, saying whether a byte of two-byte mode had to be replaced: a first
// byte whose second is a byte below 0x21 (a line break, ESC, SO, SI) or the
// text's end, which reads as "?" and the byte after it as a first byte.
std::string JisToSjis(std::string_view text, bool& replaced);
std::string EucToSjis(std::string_view text);
// EucToSjis of a text the caller gives up, converted in its own bytes (no
// character grows), so that a load needs no second buffer of the file's size.
std::string EucToSjisInPlace(std::string&& text);
// The same for the size bytes at text, a text of its own; returns the
// converted length.
std::size_t EucToSjisInPlace(char* text, std::size_t size);
// EucToSjisInPlace of a text that reads whole as EUC-JP (ReadsWhole) and holds
// no 0x8F and no SO, tested in the same pass. Where a part of 16 KiB is not
// such a text, it stops before it: the bytes from `read` on are the text's
// own, and the `written` bytes before them are EucToSjis of the `read` bytes
// that were there, which SjisToEuc gives back. whole: the text was such a text
// and is converted to its end.
struct EucWholeInPlace {
  std::size_t read = 0;
  std::size_t written = 0;
  bool whole = false;
};
EucWholeInPlace EucToSjisWholeInPlace(char* text, std::size_t size);
// JisToSjis in the text's own bytes: control bytes write nothing and every
// other byte one, so the text never grows. The pointer form returns the
// converted length; past is there for a byte beyond size, which none is.
std::string JisToSjisInPlace(std::string&& text);
std::size_t JisToSjisInPlace(char* text, std::size_t size, char& past);
// Whether JisToSjis of the text ends where it began, in one-byte mode and not
// shifted, having read no byte past the end: then the text reads the same
// followed by any other, and a text after it reads as it does alone. plain,
// when given, is set when the text reads only printable ASCII, TAB, LF and CR
// in one-byte mode and pairs of bytes 0x21-0x7E in two-byte mode (no
// half-width katakana, no plane beyond JIS X 0208): then JisCarriesWhole
// holds for JisToSjis of the text. When it is not set, it may still hold.
// replaced, when given, says what JisToSjis's says.
bool JisEndsInOneByteMode(std::string_view text, bool* plain = nullptr, bool* replaced = nullptr);
// JisToSjis of the text into pieces of memory of their own, with what
// JisEndsInOneByteMode says of the text, in one pass: the text's bytes stay
// as they are for a caller that finds it cannot use the result. Every piece
// but the last holds kPiece bytes, so the pieces take little more than the
// result.
struct JisPieces {
  // Small against a load's share (128 KiB or more): what the last piece
  // leaves unused counts towards the heap's peak once for each share.
  static constexpr std::size_t kPiece = 16 * 1024;
  std::vector<std::unique_ptr<char[]>> pieces;
  std::size_t size = 0;  // of the result
  bool endsInOneByteMode = false, plain = false, replaced = false;
  // The text's bytes up to here were read in windows of the common form,
  // which hold no SO, no SI and no ESC that begins ESC ( I or ESC $ (: a
  // search for those needs to look only from here on.
  std::size_t firstByRuns = 0;
  // No byte of the text is 0x80 or above: it holds no UTF-8 character, which
  // a load that took the text for JIS before it scanned the whole of it
  // learns here.
  bool sevenBit = false;
  // Writes the result's size bytes at out.
  void copyTo(char* out) const;
};
JisPieces JisToSjisPieces(std::string_view text);
// The same with every window read run by run, as a processor without SSSE3
// reads them: the model that the tests and the fuzzer hold the one-pass
// windows of the common form to.
JisPieces JisToSjisPiecesByRuns(std::string_view text);
std::string SjisToJis(std::string_view text);
std::string SjisToEuc(std::string_view text);
// The same into out, its bytes replaced: room made beforehand (at least
// SjisToEucRoom of the text's size) is used as it is, so that a large text
// can go into memory the caller has prepared (platform's LargeBuffer).
void SjisToEuc(std::string_view text, std::string& out);
std::size_t SjisToEucRoom(std::size_t bytes);

// The escape that returns a JIS text to one-byte mode: ESC ( J (JIS X 0201
// Roman), which the one-argument converters write, or ESC ( B (ASCII), which
// nkf and iconv write and which keeps a backslash a backslash.
enum class JisAscii : std::uint8_t { Roman = 0x4A, Ascii = 0x42 };
// How half-width katakana (Shift_JIS 0xA1-0xDF) are written in JIS: turned
// into JIS X 0208 characters as the one-argument converters do (a voiced or
// semi-voiced sound mark merged where the pair has one character), or kept,
// after ESC ( I (as nkf -j -x and iconv's ISO-2022-JP-3 write and read them)
// or between SO and SI (0x0E, 0x0F; SO written in ASCII mode only).
enum class JisKana : std::uint8_t { FullWidth, Escape, ShiftOut };
std::string SjisToJis(std::string_view text, JisAscii ascii, JisKana kana = JisKana::FullWidth);
// The same into out, its bytes replaced: room made beforehand (at least
// SjisToJisRoom of the text's size) is used as it is, as SjisToEuc's is.
void SjisToJis(std::string_view text, JisAscii ascii, JisKana kana, std::string& out);
std::size_t SjisToJisRoom(std::size_t bytes, JisKana kana = JisKana::FullWidth);
// The one-byte escape a JIS text uses first; Ascii when it has none.
JisAscii DetectJisAscii(std::string_view jis);
// The form of half-width katakana a JIS text uses first: ShiftOut when an SO
// comes before the first ESC ( I, otherwise Escape (also when it has none).
JisKana DetectJisKana(std::string_view jis);
// Where the first ESC ( I of a JIS text stands; its size when it has none.
std::size_t FindJisKanaEscape(std::string_view jis);
// The plane EUC-JP's 0x8F characters are written in, after ESC $ ( and its
// letter: JIS X 0212 (D), as nkf -j writes every one of them; JIS X 0213
// plane 2 (P), as iconv's ISO-2022-JP-3 does; or by the row: P in the rows
// of plane 2, which JIS X 0212 leaves empty, D in the rest.
enum class JisPlane : std::uint8_t { ByRow = 0, X0212 = 0x44, X0213 = 0x50 };
// EucToJis with 0x8F characters in the planes told, and half-width katakana
// as SjisToJis writes them.
std::string EucToJis(std::string_view text, JisAscii ascii, JisKana kana, JisPlane planes);
// The planes a JIS text writes 0x8F characters in: X0212 or X0213 when it
// uses only ESC $ ( D or only ESC $ ( P, ByRow otherwise.
JisPlane DetectJisPlane(std::string_view jis);
// Whether a JIS text selects a plane beyond JIS X 0208 that Shift_JIS has no
// room for: ESC $ ( D (JIS X 0212, as nkf -j writes EUC-JP's 0x8F
// characters) or ESC $ ( P (JIS X 0213 plane 2).
bool HoldsJisSupplementary(std::string_view jis);

std::array<std::uint8_t, 2> JisPairToSjis(std::uint8_t j1, std::uint8_t j2);
std::array<std::uint8_t, 2> SjisPairToJis(std::uint8_t s1, std::uint8_t s2);
std::array<std::uint8_t, 2> SjisPairToEuc(std::uint8_t s1, std::uint8_t s2);

// Half-width katakana 0xA0-0xDF, indexed by (byte & 0x7F) - 0x20: the second byte
// of the JIS X 0208 character that replaces it. The first byte is HalfKanaRow.
// 0xA0 holds no kana; its entry 0x00 is written as it is.
inline constexpr std::array<std::uint8_t, 64> HalfKanaTable = {
    0x00, 0x23, 0x56, 0x57, 0x22, 0x26, 0x72, 0x21,
    0x23, 0x25, 0x27, 0x29, 0x63, 0x65, 0x67, 0x43,  // 0xA0-0xAF
    0x3C, 0x22, 0x24, 0x26, 0x28, 0x2A, 0x2B, 0x2D,
    0x2F, 0x31, 0x33, 0x35, 0x37, 0x39, 0x3B, 0x3D,  // 0xB0-0xBF
    0x3F, 0x41, 0x44, 0x46, 0x48, 0x4A, 0x4B, 0x4C,
    0x4D, 0x4E, 0x4F, 0x52, 0x55, 0x58, 0x5B, 0x5E,  // 0xC0-0xCF
    0x5F, 0x60, 0x61, 0x62, 0x64, 0x66, 0x68, 0x69,
    0x6A, 0x6B, 0x6C, 0x6D, 0x6F, 0x73, 0x2B, 0x2C,  // 0xD0-0xDF
};

// The JIS X 0208 row of the character that replaces the half-width katakana
// `kana` (0xA0-0xDF): row 1 (symbols) for the punctuation, the prolonged sound
// mark and the two sound marks, row 5 (katakana) for the rest.
constexpr std::uint8_t HalfKanaRow(std::uint8_t kana) {
  return (kana >= 0xA1 && kana <= 0xA5) || kana == 0xB0 || kana == 0xDE || kana == 0xDF ? 0x21
                                                                                        : 0x25;
}

// The two bytes that EucKanaToJis writes for a 0x8E whose next byte has no
// half-width katakana: the geta mark (row 2, cell 14). Both bytes lie in
// 0x21-0x7E, so the text stays in two-byte mode and the next character is
// untouched.
constexpr std::array<std::uint8_t, 2> EucKanaReplacement = {0x22, 0x2E};

// Convert the half-width katakana at `position` to the two JIS X 0208 bytes that
// replace it, merging a voiced or semi-voiced sound mark that follows it where
// the pair has one character, and advance `position` past everything consumed.
// SjisKanaToJis expects a byte 0xA1-0xDF at `position`; EucKanaToJis expects
// 0x8E there and always consumes the byte after it (a 0x8E that ends the text
// included), writing EucKanaReplacement when that byte has no kana.
std::array<std::uint8_t, 2> SjisKanaToJis(std::string_view text, std::size_t& position);
std::array<std::uint8_t, 2> EucKanaToJis(std::string_view text, std::size_t& position);

}  // namespace yomiku::jconvert
