// Shift_JIS (the Windows code page 932, as glibc's iconv names it) to and from
// UTF-8. This is the one conversion between the program's byte strings and the
// text of the desktop; the Qt layer builds its QString conversion on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yomiku::platform {

// UTF-8 to Shift_JIS; nothing when a character has no Shift_JIS form or the
// text is not valid UTF-8. U+301C and U+FF5E both become 81 60.
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

// The same, with every character that cannot be converted written as "?": for
// text that is only shown, such as a file name inside a message.
std::string Utf8ToSjisLossy(std::string_view utf8);

// Shift_JIS to UTF-8. A byte sequence that is not Shift_JIS becomes U+FFFD, so
// that any file's bytes can be shown.
std::string SjisToUtf8(std::string_view sjis);

}  // namespace yomiku::platform
