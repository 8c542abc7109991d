/*
 * Converts between Shift_JIS bytes and QString by way of UTF-8. One table pointer, shared by the
 * whole program, feeds ToQString and FromQString; FromQStringLossy does without it.
 */
#include "platform/qt/sjis_qstring.h"

#include <QByteArray>

#include "dictionary/char_table.h"
#include "dictionary/unicode_text.h"
#include "platform/sjis_text.h"

namespace yomiku::platform {
namespace {

// Held, not owned: the table must outlive its use here or be replaced through SetCharTable first.
dictionary::CharTable* currentTable = nullptr;

// SjisToUtf8Text gets a table by reference, so a default-constructed one takes the place of a null
// pointer.
const dictionary::CharTable& NoTable() {
  static const dictionary::CharTable table;
  return table;
}

}  // namespace

void SetCharTable(dictionary::CharTable* table) {
  currentTable = table;
}

dictionary::CharTable* CurrentCharTable() {
  return currentTable;
}

QString ToQString(std::string_view sjis) {
  const std::string utf8 =
      dictionary::SjisToUtf8Text(sjis, currentTable != nullptr ? *currentTable : NoTable(),
                                 dictionary::Utf8For::Screen)
          .bytes;
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return dictionary::TypedUtf8ToSjis(
      std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), currentTable);
}

std::string FromQStringLossy(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToSjisLossy(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace yomiku::platform
