#include "tqcore/uilibs/mui/mac/MuiMac.h"

#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/mac/MuButtonMac.h"
#include "tqcore/uilibs/mui/mac/MuCheckMac.h"
#include "tqcore/uilibs/mui/mac/MuChoiceMac.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuEditMac.h"
#include "tqcore/uilibs/mui/mac/MuFrameMac.h"
#include "tqcore/uilibs/mui/mac/MuImageMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuLineMac.h"

namespace mui {

MuiMac::MuiMac() {
  // The Mac's spacing, dialog margin, frame margin and section gap; the
  // other four stay generic. setMetrics scales them to the display.
  Metrics design = genericMetrics;
  design.spacing = 20;
  design.dialogMargin = 32;
  design.frameMargin = 24;
  design.sectionGap = 38;
  setMetrics(design);
}

void installMacCreators() {
  // Each element back-end adds its creator here, in the start-up order:
  // auto-hider, button, check, choice, dialog, edit, frame, image, layout,
  // line, list, pager, popup menu, scroll, slider, splitter, static,
  // superbox, text, then the progress bar.
  muButtonFactory = MuButtonMac::create;
  muCheckFactory = MuCheckMac::create;
  muChoiceFactory = MuChoiceMac::create;
  muDialogFactory = &MuDialogMac::create;
  muEditFactory = &MuEditMac::create;
  muFrameFactory = &MuFrameMac::create;
  muImageFactory = MuImageMac::create;
  muLayoutFactory = MuLayoutMac::create;
  muLineFactory = MuLineMac::create;
}

}  // namespace mui
