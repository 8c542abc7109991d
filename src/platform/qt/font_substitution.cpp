#include "platform/qt/font_substitution.h"

#include <QStringList>

#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::platform {

using namespace yomiku::literals;

void InstallFontSubstitutions() {
  // The generic family stands last, for a machine with none of the Japanese faces.
  const QStringList fixed = {
      QStringLiteral("IPAGothic"),        QStringLiteral("Noto Sans Mono CJK JP"),
      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic"),
      QStringLiteral("TakaoGothic"),      QStringLiteral("monospace")};
  const QStringList proportional = {
      QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
      QStringLiteral("IPAGothic"),  QStringLiteral("sans-serif")};
  QFont::insertSubstitutions(ToQString(u8"ＭＳ ゴシック"_sjis), fixed);
  QFont::insertSubstitutions(QStringLiteral("MS Gothic"), fixed);
  QFont::insertSubstitutions(ToQString(u8"ＭＳ Ｐゴシック"_sjis), proportional);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportional);
  QFont::insertSubstitutions(
      ToQString(u8"ＭＳ 明朝"_sjis),
      {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"), QStringLiteral("serif")});
  QFont::insertSubstitutions(
      ToQString(u8"ＭＳ Ｐ明朝"_sjis),
      {QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP"), QStringLiteral("serif")});
}

QFont FontByPixels(std::string_view sjisFace, int pixels) {
  QFont font(ToQString(sjisFace));
  // Pixels, not points: a point size would change the height with the screen's resolution.
  font.setPixelSize(pixels);
  return font;
}

}  // namespace yomiku::platform
