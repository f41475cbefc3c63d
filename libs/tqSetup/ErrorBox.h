// The setup library's one way to show an error: a text with the error icon
// and an OK button, shown by the packages when a downloaded file cannot be
// installed and by the "-uri" hand-off when it fails. While the wizard runs
// it hands in a presenter (the toolkit's message box with flags 0x10,
// modal, over the wizard's window), so that the box is one of its dialogs
// (the settings page shows its failure through it too); the "-uri" mode
// hands in one that chooses the back-end only when there is something to
// show. Otherwise the box is the back-end's (uiBackend, UiHooks.h). Tests
// hand in a recorder.
#pragma once

#include <functional>

namespace tqSetup {

// Shows text and returns when the user has closed the box.
using ErrorBoxPresenter = std::function<void(const char* text)>;

// Installs presenter (empty: none) and answers the previous one. Main
// thread only, like every call of the wizard.
ErrorBoxPresenter setErrorBoxPresenter(ErrorBoxPresenter presenter);

// Logs text (log source "ErrorBox", error level) with every address in it
// redacted (io::redactAddressesIn) and shows that form through the
// presenter, else in the back-end's error box; without either it is only
// logged. A presenter's or box's exception is logged and dropped: the
// caller reports the failure its own way.
void showErrorBox(const char* text);

}  // namespace tqSetup
