// The user-interface back-end the wizard's library uses beyond its
// elements: the error box (through showErrorBox, ErrorBox.h) and raising
// the wizard's window. The program hands in the back-end object it holds,
// once it has chosen one; until then (and in the library's tests, unless
// they hand in one) errors are only logged and nothing is raised. The
// library itself links no back-end.
#pragma once

#include "tqcore/uilibs/mui/Backend.h"

namespace tqSetup {

// Uses backend (not owned; null: none) from now on. Main thread only.
void setUiBackend(mui::Backend* backend);
// The back-end in use, or null.
mui::Backend* uiBackend();

}  // namespace tqSetup
