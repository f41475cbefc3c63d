// The setup library's modal error box: a text with the error icon and an OK
// button, shown by the packages when a downloaded file cannot be installed.
// The library shows it through a presenter that the wizard hands in at
// start-up (the toolkit's message box with flags 0x10, modal, no owner), so
// that it needs no window of its own; tests hand in a recorder.
#pragma once

#include <functional>

namespace tqSetup {

// Shows text and returns when the user has closed the box.
using ErrorBoxPresenter = std::function<void(const char* text)>;

// Installs presenter (empty: none) and answers the previous one. Main
// thread only, like every call of the wizard.
ErrorBoxPresenter setErrorBoxPresenter(ErrorBoxPresenter presenter);

// Shows text through the presenter; without one the text is only logged
// (log source "ErrorBox", error level). A presenter's exception is logged
// and dropped: the caller reports the failure its own way.
void showErrorBox(const char* text);

}  // namespace tqSetup
