#include "tqcore/uilibs/mui/mac/MuiMac.h"

#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/mui/MuOutputView.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/mac/MuAutoHiderMac.h"
#include "tqcore/uilibs/mui/mac/MuButtonMac.h"
#include "tqcore/uilibs/mui/mac/MuCheckMac.h"
#include "tqcore/uilibs/mui/mac/MuChoiceMac.h"
#include "tqcore/uilibs/mui/mac/MuDialogMac.h"
#include "tqcore/uilibs/mui/mac/MuEditMac.h"
#include "tqcore/uilibs/mui/mac/MuFrameMac.h"
#include "tqcore/uilibs/mui/mac/MuImageMac.h"
#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"
#include "tqcore/uilibs/mui/mac/MuLineMac.h"
#include "tqcore/uilibs/mui/mac/MuListMac.h"
#include "tqcore/uilibs/mui/mac/MuOutputViewMac.h"
#include "tqcore/uilibs/mui/mac/MuPagerMac.h"
#include "tqcore/uilibs/mui/mac/MuPopupMenuMac.h"
#include "tqcore/uilibs/mui/mac/MuScrollMac.h"
#include "tqcore/uilibs/mui/mac/MuSliderMac.h"
#include "tqcore/uilibs/mui/mac/MuSplitterMac.h"
#include "tqcore/uilibs/mui/mac/MuStaticMac.h"
#include "tqcore/uilibs/mui/mac/MuSuperboxMac.h"
#include "tqcore/uilibs/mui/mac/MuTextMac.h"
#include "tqcore/uilibs/ui/UiStrings.h"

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
  // The button bar's labels.
  ui::addBuiltInUiStrings();
  // In the start-up order: auto-hider, button, check, choice, dialog, edit,
  // frame, image, layout, line, list, output view, pager, popup menu,
  // scroll, slider, splitter, static, superbox, text (the progress bar's is
  // muimisc's).
  muAutoHiderFactory = &MuAutoHiderMac::create;
  muButtonFactory = &MuButtonMac::create;
  muCheckFactory = &MuCheckMac::create;
  muChoiceFactory = &MuChoiceMac::create;
  muDialogFactory = &MuDialogMac::create;
  muEditFactory = &MuEditMac::create;
  muFrameFactory = &MuFrameMac::create;
  muImageFactory = &MuImageMac::create;
  muLayoutFactory = &MuLayoutMac::create;
  muLineFactory = &MuLineMac::create;
  muListFactory = &MuListMac::create;
  muOutputViewFactory = &MuOutputViewMac::create;
  muPagerFactory = &MuPagerMac::create;
  muPopupMenuFactory = &MuPopupMenuMac::create;
  muScrollFactory = &MuScrollMac::create;
  muSliderFactory = &MuSliderMac::create;
  muSplitterFactory = &MuSplitterMac::create;
  muStaticFactory = &MuStaticMac::create;
  muSuperboxFactory = &MuSuperboxMac::create;
  muTextFactory = &MuTextMac::create;
}

}  // namespace mui
