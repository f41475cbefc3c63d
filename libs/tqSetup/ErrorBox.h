// The setup library's one way to show an error: a text with the error icon
// and an OK button, shown by the packages when a downloaded file cannot be
// installed and by the "-uri" hand-off when it fails. While the wizard runs
// it hands in a presenter (the toolkit's message box with flags 0x10,
// modal, over the wizard's window), so that the box is one of its dialogs
// (the settings page shows its failure through it too); the "-uri" mode
// hands in one that chooses the back-end only when there is something to
// show (backendErrorBoxPresenter). Otherwise the box is the back-end's
// (uiBackend, UiHooks.h). Tests hand in a recorder. A text passes the
// redaction once, in showErrorBox: a presenter shows what it is handed.
#pragma once

#include <functional>

namespace mui {
class Backend;
}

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

// The error box of a process without the wizard's window (the "-uri"
// hand-off, an error that ends the program): shows text as it is in
// backend's error box; while the box waits, SIGINT or SIGTERM is logged
// (on "SetupApp") and closes it. True when a signal closed it.
bool showBackendErrorBox(mui::Backend& backend, const char* text);

// A presenter for such a process: asks backend for the back-end only when
// there is a text to show (so that nothing touches a display before), and
// shows the text there as it is handed (showBackendErrorBox).
ErrorBoxPresenter backendErrorBoxPresenter(std::function<mui::Backend&()> backend);

}  // namespace tqSetup
