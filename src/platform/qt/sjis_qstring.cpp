#include "platform/qt/sjis_qstring.h"

#include <QByteArray>

#include "platform/sjis_text.h"

namespace yomiku::platform {

QString ToQString(std::string_view sjis) {
  const std::string utf8 = SjisToUtf8(sjis);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToSjis(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string FromQStringLossy(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToSjisLossy(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace yomiku::platform
