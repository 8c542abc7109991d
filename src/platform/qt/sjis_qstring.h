// The one conversion between the program's Shift_JIS byte strings and the
// QString of a widget. Nothing else turns bytes into a QString.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace yomiku::dictionary {
class CharTable;
}

namespace yomiku::platform {

// The loaded dictionary's table of characters beyond Shift_JIS, which both
// conversions consult (nothing: none). The window sets it on every load.
void SetCharTable(dictionary::CharTable* table);
dictionary::CharTable* CurrentCharTable();

// Any bytes can be shown: what is not Shift_JIS shows as U+FFFD; a code of
// the table shows its character.
QString ToQString(std::string_view sjis);

// Nothing when the text holds a character that Shift_JIS cannot hold and the
// table gives no code (see TypedUtf8ToSjis).
std::optional<std::string> FromQString(const QString& text);

// For text that is only shown or stored as typed (a font name): what cannot
// be held becomes "?".
std::string FromQStringLossy(const QString& text);

}  // namespace yomiku::platform
