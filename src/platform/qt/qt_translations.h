// Qt's own texts (the buttons of the file dialogs and message boxes, the
// command line's help) in Japanese, whatever the locale: the program's own
// texts are Japanese, and a dialog should not speak another language.
#pragma once

#include <QTranslator>
#include <memory>

namespace yomiku::platform {

// Qt's Japanese translations (qtbase_ja) from Qt's translations folder,
// loaded and ready to install; nothing when they are not installed.
std::unique_ptr<QTranslator> LoadQtJapanese();

}  // namespace yomiku::platform
