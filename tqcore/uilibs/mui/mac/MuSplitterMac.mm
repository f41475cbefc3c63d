#include "tqcore/uilibs/mui/mac/MuSplitterMac.h"

#import <AppKit/NSBezierPath.h>
#import <AppKit/NSColor.h>
#import <AppKit/NSCursor.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>

#include <cmath>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace {

plat::LogSrc& splitterLog() {
  static plat::LogSrc* log = new plat::LogSrc("MuSplitterMac");  // used until exit
  return *log;
}
plat::LogSrc& forceSplitterLog = splitterLog();

// The rectangle of a divider at position along the axis, thickness long,
// across the span from start to end.
NSRect dividerRect(bool vertical, int position, int thickness, int start, int end) {
  if (vertical) return NSMakeRect(start, position, end - start, thickness);
  return NSMakeRect(position, start, thickness, end - start);
}

void fill(const char* colour, NSRect rect) {
  [ui::getNSColor(colour, "#808080") set];
  NSRectFill(rect);
}

}  // namespace

@implementation MuSplitterViewOC

- (BOOL)isFlipped {
  return YES;
}

- (void)drawRect:(NSRect)rect {
  if (!cxx) return;
  mui::Rect r{int(rect.origin.x), int(rect.origin.y), int(rect.origin.x + rect.size.width),
              int(rect.origin.y + rect.size.height)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  try {
    cxx->draw(r);
  } catch (const plat::Exception& e) {
    splitterLog().error("Unhandled exception: %s", e.str());
  }
}

- (void)resetCursorRects {
  if (cxx) cxx->resetCursorRects();
}

// The pointer's position in the view, truncated, to the element.
- (BOOL)sendMouse:(NSEvent*)event code:(int32_t)code {
  if (!cxx) return YES;
  NSPoint p = [self convertPoint:[event locationInWindow] fromView:nil];
  tqutil::MouseEvent mouse;
  mouse.code = code;
  mouse.x = int32_t(p.x);
  mouse.y = int32_t(p.y);
  mouse.sender = self;
  try {
    return cxx->mouseEvent(mouse) ? YES : NO;
  } catch (const plat::Exception& e) {
    splitterLog().error("Unhandled exception: %s", e.str());
    return NO;
  }
}

// As the layer's custom views do: a press, drag, move or release the
// element took goes on to the superclass too, one it refused ends here;
// a leave goes on only when refused.
- (void)mouseDown:(NSEvent*)event {
  if ([self sendMouse:event code:tqutil::MouseEvent::ButtonDown]) [super mouseDown:event];
}

- (void)mouseDragged:(NSEvent*)event {
  if ([self sendMouse:event code:tqutil::MouseEvent::Move]) [super mouseDragged:event];
}

- (void)mouseMoved:(NSEvent*)event {
  if ([self sendMouse:event code:tqutil::MouseEvent::Move]) [super mouseMoved:event];
}

- (void)mouseUp:(NSEvent*)event {
  if ([self sendMouse:event code:tqutil::MouseEvent::ButtonUp]) [super mouseUp:event];
}

- (void)mouseExited:(NSEvent*)event {
  if (!cxx || ![self sendMouse:event code:tqutil::MouseEvent::Leave]) [super mouseExited:event];
}

@end

namespace mui {

namespace {

MuSplitterViewOC* makeView() {
  return [[MuSplitterViewOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)];
}

}  // namespace

MuSplitterMac::MuSplitterMac(MuContainer* parent, const char* id, bool vertical, int style,
                             uint32_t flags)
    : MuSplitter(parent, id, vertical, style, flags),
      view(ui::RetainPtr<MuSplitterViewOC>::adopt(makeView())), notifier(this, view.get()) {
  view.get()->cxx = this;
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view.get(), {}, {})));
  NSTrackingArea* area =
      [[NSTrackingArea alloc] initWithRect:[view.get() bounds]
                                   options:kTqTrackingEnterExitMovedAlwaysVisibleRect
                                     owner:view.get()
                                  userInfo:nil];
  [view.get() addTrackingArea:area];
  [area release];
}

MuSplitterMac::~MuSplitterMac() {
  view.get()->cxx = nullptr;
  // The panes go with the generic part; their views leave this one first.
  for (int i = 0; i < getChildCount(); i++)
    [MuCommonMac::getView(getChild(i), false) removeFromSuperview];
}

MuSplitter* MuSplitterMac::create(MuContainer* parent, const char* id, bool vertical, int style,
                                  uint32_t flags) {
  return new MuSplitterMac(parent, id, vertical, style, flags);
}

NSView* MuSplitterMac::getView() const { return view.get(); }

void MuSplitterMac::addChild(MuElement* element) {
  if (NSView* pane = MuCommonMac::getView(element, false)) [view.get() addSubview:pane];
  MuSplitter::addChild(element);
}

void MuSplitterMac::removeChild(MuElement* element) {
  if (element) [MuCommonMac::getView(element, false) removeFromSuperview];
  MuSplitter::removeChild(element);
}

void MuSplitterMac::setPaneVisible(bool visible, int index) {
  MuElement* pane = index >= 0 ? getChild(index) : nullptr;
  if (!pane) return;
  pane->setVisible(visible);
  NSView* paneView = MuCommonMac::getView(pane, false);
  if (visible) {
    int before = previousVisiblePane(index);
    if (before >= 0) {
      [view.get() addSubview:paneView
                  positioned:NSWindowAbove
                  relativeTo:MuCommonMac::getView(getChild(before), false)];
    } else {
      [view.get() addSubview:paneView positioned:NSWindowBelow relativeTo:nil];
    }
  } else {
    [paneView removeFromSuperview];
  }
  layoutChildren();
  [view.get() setNeedsDisplay:YES];
}

void MuSplitterMac::beginDrag() { [[view.get() window] disableCursorRects]; }

void MuSplitterMac::endDrag() {
  NSWindow* window = [view.get() window];
  [window enableCursorRects];
  [window resetCursorRects];
}

void MuSplitterMac::layoutChildren() {
  MuSplitter::layoutChildren();
  [[view.get() window] invalidateCursorRectsForView:view.get()];
}

int MuSplitterMac::getDividerThickness() const { return getSplitterStyle() == 0 ? 5 : 3; }

void MuSplitterMac::viewFrameChanged(NSView*) { layoutChildren(); }

void MuSplitterMac::draw(const Rect& rect) {
  int count = getChildCount();
  if (count < 2) return;
  for (int i = 0; i + 1 < count; i++) {
    int position = getDividerPosition(i);
    int thickness = getDividerSize(i);
    if (thickness <= 0) continue;
    int start = isVertical() ? rect.left : rect.top;
    int end = isVertical() ? rect.right : rect.bottom;
    if (getSplitterStyle() != 2) {
      fill("disabledText", dividerRect(isVertical(), position, thickness, start, end));
      continue;
    }
    fill("disabledText", dividerRect(isVertical(), position + 1, thickness - 2, start, end));
    fill("contentBg", dividerRect(isVertical(), position, 1, start, end));
    fill("contentBg", dividerRect(isVertical(), position + thickness - 1, 1, start, end));
  }
}

void MuSplitterMac::resetCursorRects() {
  int count = getChildCount();
  if (count < 2) return;
  Size size = getSize();
  NSCursor* cursor =
      isVertical() ? [NSCursor resizeUpDownCursor] : [NSCursor resizeLeftRightCursor];
  for (int i = 0; i + 1 < count; i++) {
    int thickness = getDividerSize(i);
    if (thickness <= 0) continue;
    NSRect rect = dividerRect(isVertical(), getDividerPosition(i), thickness, 0,
                              isVertical() ? size.width : size.height);
    [view.get() addCursorRect:rect cursor:cursor];
  }
}

}  // namespace mui
