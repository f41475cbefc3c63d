#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace mui {

MuLayoutMac::MuLayoutMac(MuContainer* parent, const char* id, int orientation)
    : MuLayout(parent, id, uint32_t(orientation)),
      view_(ui::RetainPtr<NSView>::adopt(
          [[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  notifier_.reset(new ui::ViewNotifyCxx(this, view_.get()));
  [view_.get() setAutoresizesSubviews:NO];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view_.get(), {}, {})));
}

MuLayoutMac::~MuLayoutMac() {
  // No frame change reaches a layout half gone.
  notifier_.reset();
}

MuLayout* MuLayoutMac::create(MuContainer* parent, const char* id, int orientation) {
  return new MuLayoutMac(parent, id, orientation);
}

void MuLayoutMac::relayout() {
  layoutChildren();
  [view_.get() setNeedsDisplay:YES];
}

void MuLayoutMac::addChild(MuElement* element) {
  MuLayout::addChild(element);
  if (NSView* child = MuCommonMac::getView(element, false))
    [view_.get() addSubview:child];
  layoutChildren();
}

void MuLayoutMac::removeChild(MuElement* element) {
  if (!getChildSpec(element))
    return;
  if (NSView* child = MuCommonMac::getView(element, false))
    [child removeFromSuperview];
  MuLayout::removeChild(element);
  layoutChildren();
}

void MuLayoutMac::viewFrameChanged(NSView*) { layoutChildren(); }

}  // namespace mui
