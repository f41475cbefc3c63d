// Whether an X connection opens: kept apart because Xlib's macros (None,
// Status, Bool) clash with AppKit's names.
#pragma once

namespace uiapp {

// True when an X connection to display (an X display name) opens; the
// connection is closed again at once.
bool displayOpens(const char* display);

}  // namespace uiapp
