// mui::MuiMac: the toolkit singleton of the Cocoa back-end, and the one call
// that stores every Cocoa element creator in the factory hooks. The GNUstep
// back-end object (uiapp) builds one MuiMac, installs it with
// mui::Mui::setInstance and calls mui::installMacCreators before any
// element is built.
#pragma once

#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

class MuiMac : public Mui {
public:
  MuiMac();
};

// Registers the "ui_" catalogue (the button bar's labels) and stores the
// Cocoa creator of each element type in its factory hook, in the order the
// program's start-up names (the progress bar's last).
void installMacCreators();

}  // namespace mui
