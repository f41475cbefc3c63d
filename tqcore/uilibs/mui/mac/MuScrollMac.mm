#include "tqcore/uilibs/mui/mac/MuScrollMac.h"

#import <AppKit/NSClipView.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

MuScrollMac::MuScrollMac(MuContainer* parent, const char* id, int style)
    : MuScroll(parent, id, style),
      scrollView_(ui::RetainPtr<NSScrollView>::adopt(
          [[NSScrollView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  NSScrollView* view = scrollView_.get();
  notifier_.reset(new ui::ViewNotifyCxx(this, view));
  [view setBorderType:(style & Border) ? NSBezelBorder : NSNoBorder];
  [view setDrawsBackground:NO];
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
}

MuScrollMac::~MuScrollMac() {
  notifier_.reset();
  [scrollView_.get() setDocumentView:nil];
}

MuScroll* MuScrollMac::create(MuContainer* parent, const char* id, int style) {
  return new MuScrollMac(parent, id, style);
}

void MuScrollMac::applyStyle() {
  MuScroll::applyStyle();
  NSColor* colour = ui::getNSColor(MuElement::getStyle().background.str(), "contentBg");
  [scrollView_.get() setDrawsBackground:YES];
  [scrollView_.get() setBackgroundColor:colour];
}

void MuScrollMac::addChild(MuElement* element) {
  MuScroll::addChild(element);
  documentView_ = MuCommonMac::getView(element, true);
  [scrollView_.get() setDocumentView:documentView_];
  layoutChildren();
}

void MuScrollMac::removeChild(MuElement* element) {
  documentView_ = nil;
  [scrollView_.get() setDocumentView:nil];
  MuScroll::removeChild(element);
}

void MuScrollMac::deleteChildren() {
  documentView_ = nil;
  [scrollView_.get() setDocumentView:nil];
  MuScroll::deleteChildren();
}

Point MuScrollMac::getChildOrigin() const {
  NSClipView* content = [scrollView_.get() contentView];
  NSPoint origin = [content bounds].origin;
  int y = int(origin.y);
  return Point{-int(origin.x), [content isFlipped] ? -y : y};
}

void MuScrollMac::layoutChildren() {
  Size content;
  bool horizontal = false;
  bool vertical = false;
  if (!computeChildViewport(content, &horizontal, &vertical)) return;
  [scrollView_.get() setHasHorizontalScroller:horizontal];
  [scrollView_.get() setHasVerticalScroller:vertical];
  getChild()->setSize(content);
}

const char* MuScrollMac::getTypeName() const { return "scroll"; }

Point MuScrollMac::getVisibleRect() const {
  NSRect visible = [[scrollView_.get() contentView] documentVisibleRect];
  return Point{int(visible.origin.x), int(visible.origin.y)};
}

void MuScrollMac::scrollTo(Point point) {
  [documentView_ scrollPoint:NSMakePoint(point.x, point.y)];
}

Size MuScrollMac::getBorderSize() const {
  NSSize frame = ui::scrollFrameSize(scrollView_.get(), false, false, NSZeroSize);
  return Size{int(frame.width / 2), int(frame.height / 2)};
}

int MuScrollMac::getHorizontalScrollerHeight() const {
  NSSize with = ui::scrollFrameSize(scrollView_.get(), true, false, NSZeroSize);
  NSSize without = ui::scrollFrameSize(scrollView_.get(), false, false, NSZeroSize);
  return int(with.height - without.height);
}

int MuScrollMac::getVerticalScrollerWidth() const {
  NSSize with = ui::scrollFrameSize(scrollView_.get(), false, true, NSZeroSize);
  NSSize without = ui::scrollFrameSize(scrollView_.get(), false, false, NSZeroSize);
  return int(with.width - without.width);
}

void MuScrollMac::viewFrameChanged(NSView*) { layoutChildren(); }

}  // namespace mui
