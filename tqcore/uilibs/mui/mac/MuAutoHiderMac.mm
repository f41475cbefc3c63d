#include "tqcore/uilibs/mui/mac/MuAutoHiderMac.h"

#import <AppKit/NSButton.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>

#include "gnustep/AppKitCompat.h"
#include "gnustep/MacKeyCode.h"
#include "tqcore/base/tqutil/Keyboard.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuObserver.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"

namespace mui {

namespace {

MuFrame* makeRoot(const char* id) {
  return MUI_FACTORY_CALL(muFrameFactory, nullptr, id, nullptr, MuFrame::Bordered);
}

}  // namespace

MuAutoHiderMac::MuAutoHiderMac(const char* id, Size size, int edge, int visibleInset,
                               ui::AutoHider::Callback* target)
    : MuAutoHider(target), frame(makeRoot(id)), hider(edge, visibleInset, this, this),
      registration(frame.get()) {
  frame->setBackground("contentBg");
  frame->setSize(size);
  frame->relayout();
  frame->setVisible(true);
  setHider(&hider);
  hider.setViews(MuCommonMac::getView(frame.get(), true), nil);
}

MuAutoHiderMac::~MuAutoHiderMac() {
  registration.unregister();
  // The members go in reverse order: the hider closes its window, then
  // the root frame is deleted.
}

MuAutoHider* MuAutoHiderMac::create(const char* id, Size size, int edge, int visibleInset,
                                    ui::AutoHider::Callback* target) {
  return new MuAutoHiderMac(id, size, edge, visibleInset, target);
}

MuElement* MuAutoHiderMac::getElement() { return frame.get(); }

void MuAutoHiderMac::attachToWindow(NativeWindow window) {
  NSWindow* host = static_cast<NSWindow*>(window);
  hider.setViews(hider.panelView(), [host contentView]);
  hider.updatePosition();
}

void MuAutoHiderMac::setMargins(Size margins) { frame->setMargins(margins); }

void MuAutoHiderMac::setBackground(const char* colour) { frame->setBackground(colour); }

void MuAutoHiderMac::setObserver(MuObserver* observer, bool add) {
  frame->setObserver(observer, add);
}

void MuAutoHiderMac::relayout() { frame->relayout(); }

void MuAutoHiderMac::setButton(int role, MuElement* element) {
  if (role != 0 && role != 1) return;
  buttons[role] = element;
  if (role != 0 || !element) return;
  NSView* view = MuCommonMac::getView(element, false);
  if ([view isKindOfClass:[NSButton class]])
    [hider.window() setDefaultButtonCell:[static_cast<NSButton*>(view) cell]];
}

void MuAutoHiderMac::setKeyCallback(KeyCallback* callback) { keyCallback = callback; }

void MuAutoHiderMac::setMouseDownCallback(MouseDownCallback* callback) {
  mouseDownCallback = callback;
}

NativeWindow MuAutoHiderMac::getWindow() { return hider.window(); }

bool MuAutoHiderMac::canBecomeKeyWindow(NSWindow*) {
  return windowCallback && windowCallback->canBecomeKey(this);
}

bool MuAutoHiderMac::sendEvent(NSWindow* window, NSEvent* event) {
  switch ([event type]) {
    case NSEventTypeLeftMouseDown:
      return mouseDownCallback && mouseDownCallback->mouseDown(frame.get());
    case NSEventTypeMouseMoved: {
      if (!windowCallback || ![window isKeyWindow]) return false;
      NSRect content = [window contentRectForFrameRect:[window frame]];
      content.origin = NSZeroPoint;
      if (NSMouseInRect([event locationInWindow], content, NO)) return false;
      return windowCallback->mouseMovedOutside(this, event);
    }
    case NSEventTypeKeyDown:
      return keyDown(event);
    default:
      return false;
  }
}

bool MuAutoHiderMac::keyDown(NSEvent* event) {
  MuDialog::KeyEvent key;
  key.keysym = tqutil::macKeyCodeToKeysym(TqMacKeyCode(event));
  bool isCancel = false;
  if (!MuDialog::isCloseKey(key, isCancel)) return false;
  if (keyCallback && keyCallback->handleKey(isCancel, frame.get())) return true;
  MuElement* button = buttons[isCancel ? 1 : 0];
  if (!button || button->getFlags() != 0) return false;
  // An observer may delete this object: nothing touches it afterwards.
  button->notifyObservers(button, NotifyAction);
  return true;
}

void MuAutoHiderMac::windowDidBecomeKey(NSWindow*) {
  frame->notifyObservers(frame.get(), NotifyFocusGained);
}

void MuAutoHiderMac::windowDidResignKey(NSWindow*) {
  frame->notifyObservers(frame.get(), NotifyFocusLost);
}

}  // namespace mui
