/*
 * Turns the font families into the list for the font box: one fixed entry is added, then the whole
 * is sorted and its head cut off.
 */
#include "ui/config/font_name_list.h"

#include <algorithm>

namespace {

bool beginsWithAsciiLetterOrDigit(const QString& name) {
  if (name.isEmpty()) return false;
  const char16_t c = name.front().unicode();
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

QStringList FontNameList(const QStringList& families) {
  QStringList list = families;
  list.prepend(QStringLiteral("Default"));
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  const auto first = std::find_if(list.begin(), list.end(), beginsWithAsciiLetterOrDigit);
  // For "@Foo", "Arial", "Default" only "@Foo" goes. Names after the first match stay, whatever
  // they begin with.
  list.erase(list.begin(), first);
  return list;
}
