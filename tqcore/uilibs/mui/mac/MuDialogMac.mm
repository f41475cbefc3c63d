#include "tqcore/uilibs/mui/mac/MuDialogMac.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSButton.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSPasteboard.h>
#import <AppKit/NSScreen.h>
#import <Foundation/NSDistributedNotificationCenter.h>

#include <algorithm>
#include <cmath>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/tqutil/Keyboard.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/AppMenuBar.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/Screens.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

namespace {

const char* const kThemeChanged = "AppleInterfaceThemeChangedNotification";
// The shift key's bit in an event's modifier flags.
const NSUInteger kShiftFlag = 1u << 17;
// Mouse-downs a popup hides on: left, right and other buttons.
const int kGlobalMouseDownMask = 0x200000A;
// The bottom-right corner of a resizable window that belongs to resizing.
const CGFloat kResizeCorner = 10;

int mainDisplayHeight() { return int(CGDisplayBounds(CGMainDisplayID()).size.height); }

// The window's top-left corner of rect in top-down screen coordinates.
Point topLeft(NSRect rect) {
  Point p;
  p.x = int32_t(rect.origin.x);
  p.y = int32_t(mainDisplayHeight() - (rect.origin.y + rect.size.height));
  return p;
}

// The dialog's platform part: its view is the content view, its position
// the window's.
class DialogCommonMac : public MuCommonMac {
public:
  DialogCommonMac(MuDialogMac* dialog, NSView* contentView)
      : MuCommonMac(dialog, contentView, {}, {}), dialog_(dialog) {}

  void setPosition(Point position) override {
    ui::placeWindowTopLeft(dialog_->window(), position.x, position.y, nil);
  }

private:
  MuDialogMac* dialog_;
};

}  // namespace

// Clears the general pasteboard once a copy has been there for a minute,
// unless something else was copied since. One for the process, so that a
// copy is cleared even when its dialog is gone.
class MuDialogMac::ClipboardClearer : public plat::Timer::Callback {
public:
  static ClipboardClearer& instance() {
    static ClipboardClearer* clearer = new ClipboardClearer;  // lives for the process
    return *clearer;
  }

  void copied(int changeCount) {
    changeCount_ = changeCount;
    if (plat::TimerManager::currentOrNull()) timer_.start(ClipboardClearMs);
  }

  bool handleTimeout(plat::Timer*) override {
    NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
    if ([pasteboard changeCount] == changeCount_) [pasteboard declareTypes:[NSArray array] owner:nil];
    return false;
  }

private:
  plat::Timer timer_{this};
  int changeCount_ = 0;
};

MuDialog* MuDialogMac::create(const char* id, const char* title, Size size, uint32_t flags,
                              MuDialog* owner, NativeWindow parentWindow) {
  return new MuDialogMac(id, title, size, flags, owner, parentWindow);
}

NSUInteger MuDialogMac::styleMaskFor(uint32_t flags) {
  if (flags & (ChildWindow | Borderless)) return NSBorderlessWindowMask;
  NSUInteger mask = NSTitledWindowMask;
  if (!(flags & (FixedSize | AbsFixedSize))) mask |= NSResizableWindowMask;
  if (!(flags & DisableClose)) mask |= NSClosableWindowMask;
  if (!(flags & NoHide)) mask |= NSMiniaturizableWindowMask;
  return mask;
}

MuDialogMac::MuDialogMac(const char* id, const char* title, Size size, uint32_t flags,
                         MuDialog* owner, NativeWindow parent)
    : MuDialog(id, title, size, flags, owner),
      holder(this, styleMaskFor(flags), false,
             NSMakeRect(0, 0, std::max(size.width, 1), std::max(size.height, 1))) {
  NSWindow* w = window();
  contentView.resetAdopting([[NSViewFlipped alloc]
      initWithFrame:NSMakeRect(0, 0, std::max(size.width, 1), std::max(size.height, 1))]);
  parentWindow = static_cast<NSWindow*>(owner ? owner->getNativeWindow() : parent);
  dragCursor.reset([NSCursor closedHandCursor]);
  themeObserver.reset(new os::NotificationRegister(
      this, [NSDistributedNotificationCenter defaultCenter], kThemeChanged, nil));

  activeControls = (flags & ChildWindow) != 0;
  if (flags & (ChildWindow | Popup)) [w setAcceptsMouseMovedEvents:YES];
  if (flags & NoHide) [w setCanHide:NO];
  if (flags & Floating)
    [w setLevel:NSFloatingWindowLevel];
  else if (hasParentWindow() && !(flags & (Sheet | Modal)))
    [w setCollectionBehavior:NSWindowCollectionBehaviorFullScreenAuxiliary];
  // Spaces do not exist under X11: set, and ignored there.
  if (flags & AllSpaces) [w setCollectionBehavior:NSWindowCollectionBehaviorCanJoinAllSpaces];

  setTitle(title);
  [w setAutorecalculatesKeyViewLoop:YES];
  [w setContentView:contentView.get()];
  setCommon(std::unique_ptr<MuCommon>(new DialogCommonMac(this, contentView.get())));
}

MuDialogMac::~MuDialogMac() {
  setVisible(false);
  deleteChildren();
  AppEventFilter::setRegistered(this, false);
  themeObserver.reset();
  menuBar.reset();
  if (dragging) [NSCursor pop];
}

NSWindow* MuDialogMac::window() const { return holder.window(); }

bool MuDialogMac::isSheet() const {
  return hasParentWindow() && (getDialogFlags() & (Sheet | Modal));
}

void MuDialogMac::setVisible(bool shown) {
  const uint32_t flags = getDialogFlags();
  const bool visible = isVisible();
  if (!shown && !visible) return;
  if (shown && visible && hasParentWindow() && (flags & (Sheet | Modal | ChildWindow))) return;
  if (flags & Popup) AppEventFilter::setRegistered(this, shown);
  if (shown)
    show();
  else
    hide();
}

void MuDialogMac::show() {
  const uint32_t flags = getDialogFlags();
  NSWindow* w = window();
  layoutChildren();
  layoutPanels();
  [w recalculateKeyViewLoop];
  if (isSheet()) {
    [w setLevel:NSModalPanelWindowLevel];
    // The emulated sheet is a window with a title bar of its own, which
    // shows its title: the parent keeps its own (a Mac sheet has none and
    // lends its title to the parent's bar).
    TqBeginSheet(parentWindow, w);
    attached = true;
  } else if (hasParentWindow() && (flags & ChildWindow)) {
    [parentWindow addChildWindow:w ordered:NSWindowAbove];
    [w orderFront:nil];
    attached = true;
  } else {
    if (!(flags & NoActivate)) [NSApp activateIgnoringOtherApps:YES];
    if (!isPositioned() && ![w isVisible]) placeOverParent();
    [w makeKeyAndOrderFront:nil];
  }
  if (flags & Modal) {
    PLAT_ASSERT(!runningCodeModal);
    runModal();
  }
}

void MuDialogMac::placeOverParent() {
  NSWindow* w = window();
  if (!parentWindow || ![parentWindow isVisible]) {
    [w center];
    return;
  }
  NSRect parent = [parentWindow frame];
  NSRect own = [w frame];
  Point parentTop = topLeft(parent);
  int x = parentTop.x + (int(parent.size.width) - int(own.size.width)) / 2;
  int y = parentTop.y + (int(parent.size.height) - int(own.size.height)) / 2;
  ui::placeWindowTopLeft(w, x, y, [parentWindow screen]);
}

void MuDialogMac::runModal() {
  runningCodeModal = true;
  // Cleared however the run ends.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{runningCodeModal};
  [NSApp runModalForWindow:window()];
}

void MuDialogMac::stopModal() { ui::stopModalRunOf(window()); }

void MuDialogMac::hide() {
  const uint32_t flags = getDialogFlags();
  NSWindow* w = window();
  if (isSheet()) {
    TqEndSheet(w);
  } else if (hasParentWindow() && (flags & ChildWindow)) {
    [parentWindow removeChildWindow:w];
  }
  attached = false;
  if (flags & Modal) stopModal();
  [w orderOut:nil];
}

bool MuDialogMac::isVisible() const { return [window() isVisible] || attached; }

void MuDialogMac::setFocus() {
  [NSApp activateIgnoringOtherApps:YES];
  [window() makeKeyAndOrderFront:nil];
}

void MuDialogMac::setSize(Size size) {
  NSWindow* w = window();
  NSRect old = [w frame];
  NSRect frame = [w frameRectForContentRect:NSMakeRect(0, 0, size.width, size.height)];
  frame.origin.x = old.origin.x;
  frame.origin.y = old.origin.y + old.size.height - frame.size.height;
  if ([w isVisible]) showContentBeforeShrinking(old, frame);
  [w setFrame:frame display:YES];
}

void MuDialogMac::resizeAboutCentre(Size size) {
  NSWindow* w = window();
  if (![w isVisible]) {
    setSize(size);
    return;
  }
  NSRect old = [w frame];
  NSRect frame = [w frameRectForContentRect:NSMakeRect(0, 0, std::max(size.width, 1),
                                                       std::max(size.height, 1))];
  // Whole pixels, the centre rounded half up: a window centred one pixel
  // off stays so rather than drifting further off at each change.
  frame.origin.x = std::floor(old.origin.x + (old.size.width - frame.size.width) / 2 + 0.5);
  frame.origin.y = std::floor(old.origin.y + (old.size.height - frame.size.height) / 2 + 0.5);
  NSScreen* screen = [w screen];
  if (!screen && [[NSScreen screens] count]) screen = [[NSScreen screens] objectAtIndex:0];
  if (screen) {
    // Inside the visible frame; one larger than it keeps its left and top
    // edges there.
    NSRect visible = [screen visibleFrame];
    frame.origin.x = std::max(std::min(frame.origin.x, NSMaxX(visible) - frame.size.width),
                              visible.origin.x);
    frame.origin.y = std::min(std::max(frame.origin.y, visible.origin.y),
                              NSMaxY(visible) - frame.size.height);
  }
  showContentBeforeShrinking(old, frame);
  [w setFrame:frame display:YES];
}

void MuDialogMac::showContentBeforeShrinking(NSRect old, NSRect frame) {
  // The window server cuts what the window last showed before the content
  // is drawn again at the new size: what the smaller window no longer
  // holds (a message just hidden, laid out already) must be gone from it
  // first, or it shows cut at the new edge for a moment.
  if (frame.size.width < old.size.width || frame.size.height < old.size.height) [window() display];
}

Point MuDialogMac::getPosition() const { return topLeft([window() frame]); }

Point MuDialogMac::getDialogPosition() const {
  NSWindow* w = window();
  return topLeft([w contentRectForFrameRect:[w frame]]);
}

void MuDialogMac::applyStyle() {
  MuContainer::applyStyle();
  const char* background = getStyle().background.str();
  NSWindow* w = window();
  [w setBackgroundColor:ui::getNSColor(background ? background : "contentBg", "contentBg")];
  // GNUstep's frame view keeps drawing the old colour until it is displayed.
  if ([w isVisible]) [w display];
}

void MuDialogMac::layoutContent() {
  layoutChildren();
  [contentView.get() setNeedsDisplay:YES];
}

void MuDialogMac::relayout() {
  MuDialog::relayout();
  layoutContent();
}

void MuDialogMac::addChild(MuElement* element) {
  MuDialog::addChild(element);
  [contentView.get() addSubview:MuCommonMac::getView(element, true)];
  layoutChildren();
}

void MuDialogMac::removeChild(MuElement* element) {
  if (element) [MuCommonMac::getView(element, false) removeFromSuperview];
  MuDialog::removeChild(element);
  layoutChildren();
}

void MuDialogMac::deleteChildren() {
  // The panels' views leave the window before the panels go.
  for (int i = 0; i < getChildCount(); ++i) {
    if (MuElement* child = getChild(i)) [MuCommonMac::getView(child, false) removeFromSuperview];
  }
  MuDialog::deleteChildren();
}

void MuDialogMac::setMinSize(Size size) { [window() setMinSize:NSMakeSize(size.width, size.height)]; }

NativeWindow MuDialogMac::getNativeWindow() { return window(); }

void MuDialogMac::setParentWindow(NativeWindow w) { parentWindow = static_cast<NSWindow*>(w); }

void MuDialogMac::setButton(int role, MuElement* element) {
  MuDialog::setButton(role, element);
  if (role != RoleDefault || !element || std::string(element->getTypeName()) != "button") return;
  NSView* view = MuCommonMac::getView(element, false);
  if ([view isKindOfClass:[NSButton class]])
    [window() setDefaultButtonCell:[static_cast<NSButton*>(view) cell]];
}

void MuDialogMac::setTitle(const char* title) {
  [window() setTitle:os::nsStringFromUtf8(title ? title : "")];
}

Size MuDialogMac::getScreenSize() const {
  Size size;
  NSArray* screens = [NSScreen screens];
  if ([screens count] == 0) return size;
  NSSize frame = [[screens objectAtIndex:0] frame].size;
  size.width = int32_t(frame.width);
  size.height = int32_t(frame.height);
  return size;
}

Size MuDialogMac::getScreenRoom() const {
  NSWindow* w = window();
  NSScreen* screen = [w screen];
  if (!screen && [[NSScreen screens] count]) screen = [[NSScreen screens] objectAtIndex:0];
  if (!screen) return Size();
  NSSize room = [w contentRectForFrameRect:[screen visibleFrame]].size;
  return Size{std::max(0, int32_t(room.width)), std::max(0, int32_t(room.height))};
}

ui::MenuBar* MuDialogMac::getMenuBar(ui::MenuActionCallback* callback) {
  if (!menuBar) menuBar.reset(new ui::AppMenuBar(callback, true, false, true));
  return menuBar.get();
}

NSString* MuDialogMac::concealedType() { return @"org.nspasteboard.ConcealedType"; }

void MuDialogMac::copyToClipboard(const char* text) {
  NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
  int changeCount = [pasteboard declareTypes:[NSArray arrayWithObjects:NSPasteboardTypeString,
                                                                       concealedType(), nil]
                                       owner:nil];
  [pasteboard setString:os::nsStringFromUtf8(text ? text : "") forType:NSPasteboardTypeString];
  [pasteboard setData:[NSData data] forType:concealedType()];
  ClipboardClearer::instance().copied(changeCount);
}

bool MuDialogMac::filterEvent(NSEvent* event) {
  if ([event window] == window()) return false;
  const NSEventType type = [event type];
  if (ui::isApplicationDeactivatedEvent(event) || type == NSLeftMouseDown ||
      type == NSRightMouseDown || type == NSOtherMouseDown) {
    setVisible(false);
    return true;
  }
  return false;
}

int MuDialogMac::globalEventMask() { return kGlobalMouseDownMask; }

void MuDialogMac::globalEvent(NSEvent*) {
  if (getDialogFlags() & Popup) setVisible(false);
}

void MuDialogMac::menuTrackingBegan() {
  if (getDialogFlags() & Popup) setVisible(false);
}

bool MuDialogMac::canBecomeKeyWindow(NSWindow*) { return !(getDialogFlags() & ChildWindow); }

bool MuDialogMac::sendEvent(NSWindow* w, NSEvent* event) {
  switch ([event type]) {
    case NSLeftMouseDown:
      return mouseDown(event);
    case NSLeftMouseDragged:
      if (!dragging) return false;
      {
        // The pointer's way on the screen since the press, from the event's
        // location: synthesized drags carry no deltas.
        NSPoint origin = [w frame].origin;
        NSPoint at = [event locationInWindow];
        NSPoint screen = NSMakePoint(origin.x + at.x, origin.y + at.y);
        [w setFrameOrigin:NSMakePoint(dragWindowStart.x + screen.x - dragMouseStart.x,
                                      dragWindowStart.y + screen.y - dragMouseStart.y)];
      }
      return true;
    case NSLeftMouseUp:
      if (!dragging) return false;
      [dragCursor.get() pop];
      dragging = false;
      return true;
    case NSKeyDown:
      return keyDown(event);
    default:
      return false;
  }
}

bool MuDialogMac::mouseDown(NSEvent* event) {
  if (ClickCallback* click = getClickCallback()) {
    if (click->handleClick(this)) return true;
  }
  MoveCallback* move = getMoveCallback();
  if (!move || isSheet()) return false;
  NSWindow* w = window();
  if (![w isKeyWindow]) [w makeKeyWindow];

  NSView* content = contentView.get();
  NSPoint inWindow = [event locationInWindow];
  NSView* super = [content superview];
  NSView* hit = [content hitTest:super ? [super convertPoint:inWindow fromView:nil] : inWindow];
  // A view inside an element's view (a label's text, a field editor)
  // stands for that element.
  MuElement* element = nullptr;
  for (NSView* v = hit; v && !element; v = [v superview]) {
    element = MuCommonMac::findElement(this, v);
    if (v == content) break;
  }
  if (!element) return false;
  NSPoint inContent = [content convertPoint:inWindow fromView:nil];
  Point point;
  point.x = int32_t(inContent.x);
  point.y = int32_t(inContent.y);
  if (!move->canMove(this, element, point)) return false;
  if ([w styleMask] & NSResizableWindowMask) {
    // The corner of the content: GNUstep draws a resize bar below it, the
    // Mac's content reaches the window's edges.
    NSRect frame = [w frame];
    NSRect corner = [w contentRectForFrameRect:frame];
    corner.origin.x -= frame.origin.x;
    corner.origin.y -= frame.origin.y;
    if (inWindow.x >= NSMaxX(corner) - kResizeCorner && inWindow.y < NSMinY(corner) + kResizeCorner)
      return false;
  }
  [dragCursor.get() push];
  dragging = true;
  dragWindowStart = [w frame].origin;
  dragMouseStart = NSMakePoint(dragWindowStart.x + inWindow.x, dragWindowStart.y + inWindow.y);
  return true;
}

bool MuDialogMac::keyDown(NSEvent* event) {
  KeyEvent key;
  key.keysym = tqutil::macKeyCodeToKeysym(TqMacKeyCode(event));
  key.shift = ([event modifierFlags] & kShiftFlag) != 0;
  bool isCancel = false;
  if (isCloseKey(key, isCancel)) {
    MuElement* focused = getFocused();
    if (focused &&
        focused->handleSpecialKey(isCancel ? MuElement::KeyEscape : MuElement::KeyReturn, key.shift))
      return true;
  }
  return handleKey(key);
}

void MuDialogMac::windowDidResize(NSWindow*) { layoutContent(); }

bool MuDialogMac::windowShouldClose(NSWindow*) {
  // Closing may delete this dialog: what is needed afterwards is read first.
  const bool modal = (getDialogFlags() & Modal) != 0;
  NSWindow* w = window();
  // Hiding stopped the run already; this is for a dialog that stayed up.
  if (close() && modal) ui::stopModalRunOf(w);
  return false;
}

void MuDialogMac::windowDidBecomeKey(NSWindow*) { notifyObservers(this, NotifyFocusGained); }

void MuDialogMac::windowDidResignKey(NSWindow*) {
  if (getDialogFlags() & Popup) setVisible(false);
  notifyObservers(this, NotifyFocusLost);
}

void MuDialogMac::notify(os::NotificationRegister*, NSNotification*) {
  applyStyle();
  notifyObservers(this, NotifyStyleApplied);
}

}  // namespace mui
