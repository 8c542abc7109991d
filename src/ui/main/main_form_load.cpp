#include "ui/main/main_form.h"

// Not built yet; see the issue that owns these handlers.
void TmainForm::FileOpenMenuItemClick() {}
