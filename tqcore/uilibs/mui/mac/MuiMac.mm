#include "tqcore/uilibs/mui/mac/MuiMac.h"

#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/mac/MuButtonMac.h"
#include "tqcore/uilibs/mui/mac/MuCheckMac.h"
#include "tqcore/uilibs/mui/mac/MuChoiceMac.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuImageMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuLineMac.h"

namespace mui {

MuiMac::MuiMac() {}

void installMacCreators() {
  // Each element back-end adds its creator here, in the start-up order:
  // auto-hider, button, check, choice, dialog, edit, frame, image, layout,
  // line, list, pager, popup menu, scroll, slider, splitter, static,
  // superbox, text, then the progress bar.
  muButtonFactory = MuButtonMac::create;
  muCheckFactory = MuCheckMac::create;
  muChoiceFactory = MuChoiceMac::create;
  muDialogFactory = &MuDialogMac::create;
  muImageFactory = MuImageMac::create;
  muLayoutFactory = MuLayoutMac::create;
  muLineFactory = MuLineMac::create;
}

}  // namespace mui
