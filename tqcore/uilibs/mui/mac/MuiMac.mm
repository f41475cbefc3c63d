#include "tqcore/uilibs/mui/mac/MuiMac.h"

#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/mac/MuListMac.h"
#include "tqcore/uilibs/mui/mac/MuPagerMac.h"
#include "tqcore/uilibs/mui/mac/MuPopupMenuMac.h"
#include "tqcore/uilibs/mui/mac/MuScrollMac.h"
#include "tqcore/uilibs/mui/mac/MuSliderMac.h"
#include "tqcore/uilibs/mui/mac/MuStaticMac.h"
#include "tqcore/uilibs/mui/mac/MuTextMac.h"

namespace mui {

MuiMac::MuiMac() {}

void installMacCreators() {
  // In the start-up order: auto-hider, button, check, choice, dialog, edit,
  // frame, image, layout, line, list, pager, popup menu, scroll, slider,
  // splitter, static, superbox, text (the progress bar's is muimisc's).
  muListFactory = &MuListMac::create;
  muPagerFactory = &MuPagerMac::create;
  muPopupMenuFactory = &MuPopupMenuMac::create;
  muScrollFactory = &MuScrollMac::create;
  muSliderFactory = &MuSliderMac::create;
  muStaticFactory = &MuStaticMac::create;
  muTextFactory = &MuTextMac::create;
}

}  // namespace mui
