#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

@implementation NSViewWithHandlerOC

- (ui::MouseHandlerMac*)mouseHandler {
  return cxx;
}

- (BOOL)isFlipped {
  return YES;
}

@end

namespace mui {

MuLayoutMac::MuLayoutMac(MuContainer* parent, const char* id, int orientation)
    : MuLayout(parent, id, uint32_t(orientation)),
      view_(ui::RetainPtr<NSViewWithHandlerOC>::adopt(
          [[NSViewWithHandlerOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  mouseHandler_.reset(new ui::MouseHandlerMac(this, view_.get()));
  view_.get()->cxx = mouseHandler_.get();
  notifier_.reset(new ui::ViewNotifyCxx(this, view_.get()));
  [view_.get() setAutoresizesSubviews:NO];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view_.get(), {}, {})));
}

MuLayoutMac::~MuLayoutMac() {
  // Neither a frame change nor a mouse event reaches a layout half gone.
  notifier_.reset();
  view_.get()->cxx = nullptr;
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
