#include "tqcore/uilibs/mui/mac/MuLayoutMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

@implementation NSViewWithHandlerOC

- (void)mouseDown:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super mouseDown:event];
}

- (void)mouseDragged:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super mouseDragged:event];
}

- (void)mouseMoved:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super mouseMoved:event];
}

- (void)mouseUp:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super mouseUp:event];
}

- (void)mouseEntered:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super mouseEntered:event];
}

- (void)mouseExited:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super mouseExited:event];
}

- (void)rightMouseDown:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super rightMouseDown:event];
}

- (void)rightMouseUp:(NSEvent*)event {
  if (ui::mouseEventReachesView(cxx, event))
    [super rightMouseUp:event];
}

- (NSMenu*)menuForEvent:(NSEvent*)event {
  if (cxx && cxx->handleMenuEvent(event))
    return nil;
  return [super menuForEvent:event];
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
