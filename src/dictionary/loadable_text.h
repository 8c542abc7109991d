// What of a file's bytes can become a dictionary: refused outright (UTF-16,
// binary), or the text up to the first NUL, with what follows left unloaded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace yomiku::dictionary {

struct LoadableText {
  // Unstable: a save would not come back the same (SaveDoesNotComeBack).
  enum class Refusal { None, Utf16Le, Utf16Be, Binary, Escape, Unstable };
  Refusal refusal = Refusal::None;
  bool byteOrderMark = false;  // UTF-16 with FF FE or FE FF at its start
  // The bytes of text: everything before the first NUL.
  std::size_t textEnd = 0;
  // The bytes from the first NUL on, which a load leaves out.
  std::size_t notLoaded = 0;
  // For Binary, where the byte that makes the text binary lies (a byte below
  // 0x08 or 0xFF, or the NUL at the very start) and what it is.
  std::size_t binaryAt = 0;
  unsigned char binaryByte = 0;
  // The first ESC of the text (npos when none). Only JIS may hold one: in
  // any other code a save that moves its line first could make the file
  // JIS. LoadDictionary refuses it as Escape.
  std::size_t escapeAt = std::string_view::npos;
};

// UTF-16 is a byte-order mark, or a sample whose NULs stand nearly all on one
// side of its byte pairs (the high bytes of ASCII characters) and are many;
// a NUL padding, or a NUL or two after text, is not. Binary is a text that
// begins with a NUL, or whose part before the first NUL holds a byte below
// 0x08 or 0xFF.
LoadableText FindLoadableText(std::string_view bytes);

// The refusal, for the error box: why, and for UTF-16 the iconv command that
// converts the file into a code that loads.
std::string RefusalMessage(const LoadableText& text);
// For a text cut at a NUL: at which byte the text ended and how many bytes
// were not loaded.
std::string NotLoadedMessage(const LoadableText& text);
// The question before a save replaces the file that was loaded only in part.
std::string ReplacePartlyLoadedQuestion(const LoadableText& text);

// Thrown by LoadDictionary for bytes it refuses; the message is
// RefusalMessage.
class RefusedFile : public platform::EConvertError {
 public:
  explicit RefusedFile(const LoadableText& text);
  // A text that loads but would not come back from a save, with its reason.
  RefusedFile(const LoadableText& text, const std::string& why);
  LoadableText text;
};

}  // namespace yomiku::dictionary
