#import <AppKit/NSControl.h>
#import <AppKit/NSWindow.h>

#include <cfloat>
#include <cmath>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuElement.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AttrString.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

namespace mui {

namespace {

NSRect toNSRect(const Rect& r) {
  return NSMakeRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

MuCommonMac::MuCommonMac(MuElement* element, NSView* view, Point leadingInset,
                         Point trailingInset)
    : element_(element),
      view_(view),
      measurer_(NSTypesetterBehavior_10_2_WithCompatibility),
      leading_(leadingInset),
      trailing_(trailingInset) {}

MuCommonMac::~MuCommonMac() {}

void MuCommonMac::setInsets(Point leadingInset, Point trailingInset) {
  leading_ = leadingInset;
  trailing_ = trailingInset;
}

void MuCommonMac::setVisible(bool visible) { [view_ setHidden:!visible]; }

bool MuCommonMac::isVisible() const { return ![view_ isHidden]; }

void MuCommonMac::setEnabled(bool enabled) {
  if ([view_ isKindOfClass:[NSControl class]]) [static_cast<NSControl*>(view_) setEnabled:enabled];
}

void MuCommonMac::setFocus() {
  if ([view_ acceptsFirstResponder]) [[view_ window] makeFirstResponder:view_];
}

bool MuCommonMac::hasFocus() const { return ui::isFocused(view_); }

void MuCommonMac::setToolTip(const char* text) {
  [view_ removeAllToolTips];
  [view_ setToolTip:[NSString stringWithUTF8String:text ? text : ""]];
}

void MuCommonMac::setSize(Size size) {
  [view_ setFrameSize:NSMakeSize(size.width + leading_.x + trailing_.x,
                                 size.height + leading_.y + trailing_.y)];
}

Size MuCommonMac::getSize() const {
  NSSize frame = [view_ frame].size;
  Size size;
  size.width = int32_t(frame.width - (leading_.x + trailing_.x));
  size.height = int32_t(frame.height - (leading_.y + trailing_.y));
  return size;
}

int MuCommonMac::getPreferredWidth(int) const {
  ui::AttrString space(" ", true, 0);
  return int(std::ceil(measurer_.measureForHeight(space.get(), 0, -1).width));
}

int MuCommonMac::getPreferredHeight(int width) const {
  ui::AttrString space(" ", true, 0);
  // -1 (no constraint across) lays the line out in an unbounded width.
  float across = width < 0 ? FLT_MAX : float(width);
  return int(std::ceil(measurer_.measureForWidth(space.get(), across, -1).height));
}

void MuCommonMac::setPosition(Point position) {
  if (![[view_ superview] isFlipped])
    plat::assertionWarning(PLAT_ASSERTION("[[view superview] isFlipped]"));
  [view_ setFrameOrigin:NSMakePoint(position.x - leading_.x, position.y - leading_.y)];
}

Point MuCommonMac::getPosition() const {
  Point offset;
  if (MuContainer* parent = element_->getParent()) offset = parent->getChildOrigin();
  NSRect frame = [view_ frame];
  int32_t x = int32_t(frame.origin.x);
  int32_t y = int32_t(frame.origin.y);
  NSView* super = [view_ superview];
  if (super && ![super isFlipped])
    y = int32_t([super bounds].size.height - (frame.origin.y + frame.size.height));
  Point position;
  position.x = offset.x + x + leading_.x;
  position.y = offset.y + y + leading_.y;
  return position;
}

void MuCommonMac::scrollToVisible(const Rect& rect) { [view_ scrollRectToVisible:toNSRect(rect)]; }

void MuCommonMac::repaint(const Rect& rect) { [view_ setNeedsDisplayInRect:toNSRect(rect)]; }

NSView* MuCommonMac::getView(const MuElement* element, bool assertCommon) {
  PLAT_ASSERT(element);
  MuCommonMac* c = dynamic_cast<MuCommonMac*>(element->getCommon());
  PLAT_ASSERT(!assertCommon || c);
  return c ? c->view_ : nil;
}

MuElement* MuCommonMac::findElement(MuElement* root, NSView* view) {
  if (getView(root, true) == view) return root;
  MuContainer* container = dynamic_cast<MuContainer*>(root);
  if (!container) return nullptr;
  for (int i = 0; i < container->getChildCount(); ++i) {
    MuElement* child = container->getChild(i);
    // Spacers have no platform part and no view: pass over them.
    if (!child || !getView(child, false)) continue;
    if (MuElement* found = findElement(child, view)) return found;
  }
  return nullptr;
}

const plat::Markup::Style* findStyle(const MuElement* element) {
  for (const MuElement* e = element; e; e = e->getParent()) {
    if (const plat::Markup::Style* own = e->getOwnStyle())
      return own;
  }
  return nullptr;
}

const plat::Markup::Style& styleOrDefaults(const MuElement* element) {
  static const plat::Markup::Style defaults;
  const plat::Markup::Style* style = findStyle(element);
  return style ? *style : defaults;
}

}  // namespace mui
