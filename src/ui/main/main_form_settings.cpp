#include "ui/main/main_form.h"

// Not built yet; see the issue that owns these handlers.
void TmainForm::LoadSettings() {}
void TmainForm::SaveSettings() {}
void TmainForm::ApplyViewSettings() {}
