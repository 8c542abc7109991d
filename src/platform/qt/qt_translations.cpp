/*
 * Loads Qt's Japanese catalogue; the caller owns the translator and must keep it alive while it is
 * installed.
 */
#include "platform/qt/qt_translations.h"

#include <QLibraryInfo>

namespace yomiku::platform {

std::unique_ptr<QTranslator> LoadQtJapanese() {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return translator;
}

}  // namespace yomiku::platform
