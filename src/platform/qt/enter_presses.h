// Enter in an edit box presses the button beside it, as users expect of a
// box with its own command button.
#pragma once

class QAbstractButton;
class QWidget;

namespace yomiku::platform {

// Enter or the keypad's Enter pressed in edit, with any modifiers, clicks
// button. A held key's repeats do not click again: one key, one command.
void PressOnEnter(QWidget* edit, QAbstractButton* button);

}  // namespace yomiku::platform
