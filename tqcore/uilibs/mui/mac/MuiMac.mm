#include "tqcore/uilibs/mui/mac/MuiMac.h"

#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/mac/MuAutoHiderMac.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuSplitterMac.h"
#include "tqcore/uilibs/mui/mac/MuSuperboxMac.h"

namespace mui {

MuiMac::MuiMac() {}

void installMacCreators() {
  // Each element back-end adds its creator here, in the start-up order:
  // auto-hider, button, check, choice, dialog, edit, frame, image, layout,
  // line, list, pager, popup menu, scroll, slider, splitter, static,
  // superbox, text, then the progress bar.
  muAutoHiderFactory = &MuAutoHiderMac::create;
  muDialogFactory = &MuDialogMac::create;
  muSplitterFactory = &MuSplitterMac::create;
  muSuperboxFactory = &MuSuperboxMac::create;
}

}  // namespace mui
