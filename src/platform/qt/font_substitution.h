// The Windows faces that the program names ("ＭＳ ゴシック", "ＭＳ Ｐゴシック")
// keep their names in the settings and in the dialog, and show in an
// installed Japanese face.
#pragma once

#include <QFont>
#include <string_view>

namespace yomiku::platform {

// Registers the substitutions once, before the first window is built.
void InstallFontSubstitutions();

// A font of the named face (Shift_JIS) at a pixel height.
QFont FontByPixels(std::string_view sjisFace, int pixels);

}  // namespace yomiku::platform
