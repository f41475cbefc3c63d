#include "tqcore/uilibs/mui/mac/MuiMac.h"

#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/mac/MuPagerMac.h"
#include "tqcore/uilibs/mui/mac/MuPopupMenuMac.h"
#include "tqcore/uilibs/mui/mac/MuStaticMac.h"
#include "tqcore/uilibs/mui/mac/MuTextMac.h"

namespace mui {

MuiMac::MuiMac() {}

void installMacCreators() {
  // Each element back-end adds its creator here, in the start-up order:
  // auto-hider, button, check, choice, dialog, edit, frame, image, layout,
  // line, list, pager, popup menu, scroll, slider, splitter, static,
  // superbox, text, then the progress bar.
  muPagerFactory = &MuPagerMac::create;
  muPopupMenuFactory = &MuPopupMenuMac::create;
  muStaticFactory = &MuStaticMac::create;
  muTextFactory = &MuTextMac::create;
}

}  // namespace mui
