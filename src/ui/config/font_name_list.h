// The list of face names that the font box of the settings offers.
#pragma once

#include <QStringList>

// "Default" and the families, sorted without regard to case; then every
// leading entry that does not begin with an ASCII letter or digit is dropped.
// "Default" stops the dropping, so the list is never empty.
QStringList FontNameList(const QStringList& families);
