#include "ui/main/main_form.h"

// Not built yet; see the issue that owns these handlers.
void TmainForm::ShowPage() {}
void TmainForm::ShowPrevButtonClick() {}
void TmainForm::ShowNextButtonClick() {}
void TmainForm::searchWordButtonClick() {}
void TmainForm::searchEditKeyUp(int, Qt::KeyboardModifiers) {}
void TmainForm::wordsYomiListViewSelectItem() {}
void TmainForm::wordsListBoxClick() {}
void TmainForm::wordsYomiListViewKeyDown(int&, Qt::KeyboardModifiers) {}
