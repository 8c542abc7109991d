// For timing the start-up from outside (bench/startup_bench.sh): with
// YOMIKU_QUIT_WHEN_SHOWN set in the environment the program exits as soon as
// its first page has been painted, the first page of the dictionary named on
// the command line, or the empty list without one. Nothing is saved on that
// exit, neither the settings nor the dictionary; without the variable nothing
// changes.
#pragma once

class TmainForm;

namespace yomiku::app {

// Watches form's list of readings when the variable is set.
void QuitWhenShownIfAsked(TmainForm& form, bool withFile);

}  // namespace yomiku::app
