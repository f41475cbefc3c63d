#include "tqcore/uilibs/mui/mac/MuSuperboxMac.h"

#import <AppKit/NSEvent.h>
#import <AppKit/NSTextFieldCell.h>
#import <AppKit/NSWindow.h>

#include <algorithm>
#include <cmath>

#include "gnustep/AppKitCompat.h"
#include "gnustep/MacKeyCode.h"
#include "tqcore/base/tqutil/Keyboard.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"

namespace mui {

namespace {

NSTextField* makeField() {
  NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  [field setSelectable:YES];
  [field setEditable:YES];
  return field;
}

// A default one-line text field's height, rounded up; measured once.
int fieldHeight() {
  static int height = int(std::ceil(ui::defaultTextFieldSize().height));
  return height;
}

bool isMouseDown(NSEvent* event) {
  NSEventType type = [event type];
  return type == NSEventTypeLeftMouseDown || type == NSEventTypeRightMouseDown ||
         type == NSEventTypeOtherMouseDown;
}

}  // namespace

MuSuperboxMac::MuSuperboxMac(MuContainer* parent, const char* id, const char* label,
                             KeyCallback* keyCallback, int popupHeight)
    : MuSuperbox(parent, id, label, keyCallback, popupHeight), field(makeField()),
      labelled(label, field), delegate(this, field) {
  MuCommonMac* common = new MuCommonMac(this, labelled.view(), {}, {});
  setCommon(std::unique_ptr<MuCommon>(common));
  labelled.setInsets(common, Point{0, -1}, Point{0, -1});
  ui::AppEventFilter::setRegistered(this, true);
}

MuSuperboxMac::~MuSuperboxMac() { ui::AppEventFilter::setRegistered(this, false); }

MuSuperbox* MuSuperboxMac::create(MuContainer* parent, const char* id, const char* label,
                                  KeyCallback* keyCallback, int popupHeight) {
  return new MuSuperboxMac(parent, id, label, keyCallback, popupHeight);
}

void MuSuperboxMac::setFocus() {
  if ([field acceptsFirstResponder]) [[field window] makeFirstResponder:field];
}

bool MuSuperboxMac::hasFocus() const { return ui::isFocused(field); }

int MuSuperboxMac::getPreferredWidth(int) const { return labelled.preferredWidth(); }

int MuSuperboxMac::getPreferredHeight(int width) const {
  return std::max(labelled.labelHeight(width), fieldHeight()) + 2;
}

void MuSuperboxMac::setLabelWidths(int labelWidth, int controlWidth) {
  labelled.setWidths(labelWidth, controlWidth);
}

int MuSuperboxMac::getDefaultWidth() const { return labelled.labelWidth(); }

void MuSuperboxMac::enabledChanged() { labelled.setEnabled(getFlags() == 0); }

plat::String MuSuperboxMac::getText() const {
  NSString* text = [field stringValue];
  return plat::String(text ? [text UTF8String] : "");
}

void MuSuperboxMac::setText(const char* text) {
  [field setStringValue:[NSString stringWithUTF8String:text ? text : ""]];
}

void MuSuperboxMac::setPlaceholder(const char* text) {
  [[field cell] setPlaceholderString:[NSString stringWithUTF8String:text ? text : ""]];
}

Rect MuSuperboxMac::getBoxRect() const {
  NSRect frame = [field frame];
  double top = frame.origin.y;
  NSView* superview = [field superview];
  if (superview && ![superview isFlipped])
    top = [superview frame].size.height - frame.origin.y - frame.size.height;
  return Rect{int(frame.origin.x), int(top), int(frame.origin.x + frame.size.width),
              int(top + frame.size.height)};
}

void MuSuperboxMac::textChanged(NSControl*) {
  showPopup(true);
  notifyObservers(this, NotifyChanged);
}

void MuSuperboxMac::globalEvent(NSEvent* event) {
  if (isMouseDown(event)) showPopup(false);
}

bool MuSuperboxMac::filterEvent(NSEvent* event) {
  NSWindow* window = [event window];
  if ([event type] == NSEventTypeKeyDown && window != nil && window == [field window] &&
      ui::isFocused(field)) {
    uint32_t keysym = tqutil::macKeyCodeToKeysym(TqMacKeyCode(event));
    if (keysym != 0) return handleKey(keysym);
  }
  if (!getPopup()->isVisible()) return false;
  if (window != nil && window == getPopup()->getNativeWindow()) return false;
  if (ui::isApplicationDeactivatedEvent(event) || isMouseDown(event)) {
    showPopup(false);
    return true;
  }
  return [event type] == NSEventTypeScrollWheel;
}

}  // namespace mui
