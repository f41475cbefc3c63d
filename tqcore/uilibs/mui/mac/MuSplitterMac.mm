#include "tqcore/uilibs/mui/mac/MuSplitterMac.h"

#import <AppKit/NSColor.h>
#import <AppKit/NSCursor.h>
#import <AppKit/NSWindow.h>

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace {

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

namespace mui {

MuSplitterMac::MuSplitterMac(MuContainer* parent, const char* id, bool vertical, int style,
                             uint32_t flags)
    : MuSplitter(parent, id, vertical, style, flags), custom(this, this),
      notifier(this, custom.view()) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, custom.view(), {}, {})));
  NSTrackingArea* area =
      [[NSTrackingArea alloc] initWithRect:[custom.view() bounds]
                                   options:kTqTrackingEnterExitMovedAlwaysVisibleRect
                                     owner:custom.view()
                                  userInfo:nil];
  [custom.view() addTrackingArea:area];
  [area release];
}

MuSplitterMac::~MuSplitterMac() {
  // The panes go with the generic part; their views leave this one first.
  for (int i = 0; i < getChildCount(); i++)
    [MuCommonMac::getView(getChild(i), false) removeFromSuperview];
}

MuSplitter* MuSplitterMac::create(MuContainer* parent, const char* id, bool vertical, int style,
                                  uint32_t flags) {
  return new MuSplitterMac(parent, id, vertical, style, flags);
}

NSView* MuSplitterMac::getView() const { return custom.view(); }

void MuSplitterMac::addChild(MuElement* element) {
  if (NSView* pane = MuCommonMac::getView(element, false)) [custom.view() addSubview:pane];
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
      [custom.view() addSubview:paneView
                  positioned:NSWindowAbove
                  relativeTo:MuCommonMac::getView(getChild(before), false)];
    } else {
      [custom.view() addSubview:paneView positioned:NSWindowBelow relativeTo:nil];
    }
  } else {
    [paneView removeFromSuperview];
  }
  layoutChildren();
  [custom.view() setNeedsDisplay:YES];
}

void MuSplitterMac::beginDrag() { [[custom.view() window] disableCursorRects]; }

void MuSplitterMac::endDrag() {
  NSWindow* window = [custom.view() window];
  [window enableCursorRects];
  [window resetCursorRects];
}

void MuSplitterMac::layoutChildren() {
  MuSplitter::layoutChildren();
  [[custom.view() window] invalidateCursorRectsForView:custom.view()];
}

int MuSplitterMac::getDividerThickness() const { return getSplitterStyle() == 0 ? 5 : 3; }

void MuSplitterMac::viewFrameChanged(NSView*) { layoutChildren(); }

void MuSplitterMac::draw(ui::CustomView*, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  int count = getChildCount();
  if (count < 2) return;
  for (int i = 0; i + 1 < count; i++) {
    int position = getDividerPosition(i);
    int thickness = getDividerSize(i);
    if (thickness <= 0) continue;
    int start = isVertical() ? left : top;
    int end = isVertical() ? right : bottom;
    if (getSplitterStyle() != 2) {
      fill("disabledText", dividerRect(isVertical(), position, thickness, start, end));
      continue;
    }
    fill("disabledText", dividerRect(isVertical(), position + 1, thickness - 2, start, end));
    fill("contentBg", dividerRect(isVertical(), position, 1, start, end));
    fill("contentBg", dividerRect(isVertical(), position + thickness - 1, 1, start, end));
  }
}

void MuSplitterMac::resetCursorRects(ui::CustomView*) {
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
    [custom.view() addCursorRect:rect cursor:cursor];
  }
}

}  // namespace mui
