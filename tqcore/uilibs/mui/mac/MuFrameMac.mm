#include "tqcore/uilibs/mui/mac/MuFrameMac.h"

#import <AppKit/NSBezierPath.h>
#import <AppKit/NSColor.h>

#include <algorithm>
#include <memory>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

MuFrameMac::MuFrameMac(MuContainer* parent, const char* id, const char* label, int style)
    : MuFrame(parent, id, label, style),
      background_(ui::RetainPtr<BackgroundFrameOC>::adopt(
          [[BackgroundFrameOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])),
      notifier_(this, background_.get()),
      mouseHandler_(this, background_.get()) {
  background_.get()->cxx = this;
  [background_.get() setPostsFrameChangedNotifications:YES];
  NSView* view = background_.get();
  if (style == Titled) {
    box_.resetAdopting([[NSBox alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]);
    bool titled = label && *label;
    [box_.get() setTitlePosition:titled ? NSAtTop : NSNoTitle];
    [box_.get() setTitle:os::nsStringFromUtf8(label ? label : "")];
    [box_.get() setContentViewMargins:NSMakeSize(0, 0)];
    [box_.get() setContentView:background_.get()];
    // The box's border and title, measured once at a size that holds them:
    // at its first frame the box squeezes its content to nothing.
    [box_.get() setFrame:NSMakeRect(0, 0, 1000, 1000)];
    NSSize inner = [background_.get() frame].size;
    boxDecoration_ = Size{static_cast<int>(1000 - inner.width), static_cast<int>(1000 - inner.height)};
    [box_.get() setFrame:NSMakeRect(0, 0, 1, 1)];
    view = box_.get();
  } else {
    [background_.get() setAutoresizesSubviews:NO];
  }
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
}

MuFrameMac::~MuFrameMac() {
  // The child goes first, while its view's superview is still there.
  deleteChildren();
  mouseHandler_.cancelClickTimer();
  background_.get()->cxx = nullptr;
}

MuFrame* MuFrameMac::create(MuContainer* parent, const char* id, const char* label, int style) {
  return new MuFrameMac(parent, id, label, style);
}

NSView* MuFrameMac::background() const {
  return background_.get();
}

Size MuFrameMac::decoration() const {
  Size margins = getMargins();
  Size d{2 * margins.width, 2 * margins.height};
  if (NSBox* box = box_.get()) {
    NSRect frame = [box frame];
    NSRect inner = [background_.get() bounds];
    Size live{static_cast<int>(frame.size.width - inner.size.width),
              static_cast<int>(frame.size.height - inner.size.height)};
    // A box too small for its own border and title has squeezed the
    // content: its frame tells nothing then.
    bool squeezed = inner.size.width <= 0 || inner.size.height <= 0;
    d.width += squeezed ? boxDecoration_.width : live.width;
    d.height += squeezed ? boxDecoration_.height : live.height;
  }
  return d;
}

int MuFrameMac::getPreferredWidth(int height) const {
  Size d = decoration();
  MuElement* child = getChild();
  int across = height < 0 ? -1 : std::max(height - d.height, 0);
  return (child ? child->getPreferredWidth(across) : 0) + d.width;
}

int MuFrameMac::getPreferredHeight(int width) const {
  Size d = decoration();
  MuElement* child = getChild();
  int across = width < 0 ? -1 : std::max(width - d.width, 0);
  return (child ? child->getPreferredHeight(across) : 0) + d.height;
}

void MuFrameMac::applyStyle() {
  MuFrame::applyStyle();
  [background_.get() setNeedsDisplay:YES];
}

void MuFrameMac::addChild(MuElement* element) {
  MuFrame::addChild(element);
  NSView* childView = MuCommonMac::getView(element, false);
  if (childView)
    [background_.get() addSubview:childView positioned:NSWindowAbove relativeTo:nil];
  layoutChildren();
}

void MuFrameMac::removeChild(MuElement* element) {
  if (element)
    [MuCommonMac::getView(element, false) removeFromSuperview];
  MuFrame::removeChild(element);
}

Point MuFrameMac::getChildOrigin() const {
  NSBox* box = box_.get();
  if (!box)
    return Point();
  NSRect frame = [background_.get() frame];
  double y = frame.origin.y;
  if (![box isFlipped])
    y = [box bounds].size.height - (y + frame.size.height);
  return Point{static_cast<int>(frame.origin.x), static_cast<int>(y)};
}

void MuFrameMac::layoutChildren() {
  MuElement* child = getChild();
  if (!child)
    return;
  NSRect bounds = [background_.get() bounds];
  Size margins = getMargins();
  child->setPosition(Point{margins.width, margins.height});
  child->setSize(Size{std::max(static_cast<int>(bounds.size.width) - 2 * margins.width, 0),
                      std::max(static_cast<int>(bounds.size.height) - 2 * margins.height, 0)});
}

void MuFrameMac::viewFrameChanged(NSView*) {
  layoutChildren();
}

}  // namespace mui

@implementation BackgroundFrameOC

- (BOOL)isFlipped {
  return YES;
}

- (void)drawRect:(NSRect)rect {
  if (cxx) {
    const plat::Markup::Style* style = mui::findStyle(cxx);
    if (style && style->background.get()) {
      [ui::getNSColor(style->background.str(), "#808080") set];
      NSRectFill(rect);
    }
  }
  [super drawRect:rect];
  if (!cxx || cxx->box())
    return;
  NSRect b = [self bounds];
  double w = NSWidth(b), h = NSHeight(b);
  NSColor* grey = [NSColor systemGrayColor];
  [grey set];
  // Lines one pixel wide along the edges, inside the view.
  switch (cxx->getFrameStyle()) {
    case mui::MuFrame::Header:
      [NSBezierPath fillRect:NSMakeRect(0, h - 1, w, 1)];
      break;
    case mui::MuFrame::Footer:
      [NSBezierPath fillRect:NSMakeRect(0, 0, w, 1)];
      break;
    case mui::MuFrame::Bordered:
      [NSBezierPath fillRect:NSMakeRect(0, 0, w, 1)];
      [NSBezierPath fillRect:NSMakeRect(0, h - 1, w, 1)];
      [NSBezierPath fillRect:NSMakeRect(0, 0, 1, h)];
      [NSBezierPath fillRect:NSMakeRect(w - 1, 0, 1, h)];
      break;
    default:
      break;
  }
}

- (ui::MouseHandlerMac*)mouseHandler {
  return cxx ? &cxx->mouseHandler() : nullptr;
}

@end
