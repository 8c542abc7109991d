#include "ui/main/main_form.h"

// Not built yet; see the issue that owns these handlers.
void TmainForm::addYomiWordButtonClick() {}
void TmainForm::registWordButtonClick() {}
void TmainForm::fixWordsButtonClick() {}
void TmainForm::wordsListBoxKeyUp(int&, Qt::KeyboardModifiers) {}
void TmainForm::DeleteSelectedReading(int&, Qt::KeyboardModifiers) {}
void TmainForm::searchNextErrorMenuItemClick() {}
