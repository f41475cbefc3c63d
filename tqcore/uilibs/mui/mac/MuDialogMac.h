// mui::MuDialogMac: the Cocoa dialog, one top-level WindowOC per dialog with
// a flipped content view holding the panels' views. Its flags become the
// window's style and behaviour; it shows plainly, as a child window of its
// parent window (0x20), as a sheet over it (0x8 or 0x10 with a parent
// window, emulated without a nested loop: NSWindowSheetCompat.h) or
// application-modal (0x10: showing returns when the dialog is hidden). A
// drag on the background moves the window when the move callback allows
// it, Return and Escape act on the default and cancel buttons, the theme
// notification re-applies the style, and a popup (0x2000) hides on a click
// elsewhere, on deactivation, on menu tracking and when it resigns key.
// Built by the creator installMacCreators stores in muDialogFactory.
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSCursor.h>
#import <AppKit/NSWindow.h>

#include <memory>
#include <string>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NotificationRegister.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/ui/mac/AppLoopMac.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"
#include "tqcore/uilibs/ui/mac/WindowDelegate.h"
#include "tqcore/uilibs/ui/mac/WindowHolder.h"

namespace ui {
class AppMenuBar;
}

namespace mui {

class MuDialogMac : public MuDialog,
                    public ui::AppEventFilter,
                    public ui::WindowDelegate,
                    public os::NotificationCallback {
public:
  // The flags the window uses beyond mui::MuDialog's own.
  enum MacFlags : uint32_t {
    ChildWindow = 0x20,
    Floating = 0x80,
    Borderless = 0x100,
    NoActivate = 0x400,
    Popup = 0x2000,
    AllSpaces = 0x4000,
  };

  // The window's content is size (at least 1 x 1); parentWindow (an
  // NSWindow, may be null) is where sheets and child windows go, the
  // owner's window taking its place when owner is given.
  MuDialogMac(const char* id, const char* title, Size size, uint32_t flags, MuDialog* owner,
              NativeWindow parentWindow);
  // Hides the dialog, deletes the panels, then closes the window.
  ~MuDialogMac() override;

  // The creator muDialogFactory holds.
  static MuDialog* create(const char* id, const char* title, Size size, uint32_t flags,
                          MuDialog* owner, NativeWindow parentWindow);
  // The window style mask of flags.
  static NSUInteger styleMaskFor(uint32_t flags);

  void setVisible(bool shown) override;
  // Shown, or attached as a sheet or child window.
  bool isVisible() const override;
  void setFocus() override;
  // The content size; the window keeps its top edge. A shown window that
  // shrinks first draws its content as laid out now.
  void setSize(Size size) override;
  // The content size; a shown window keeps its centre, moved inside its
  // screen's visible frame, in one change of its frame (drawn first when it
  // shrinks, as setSize does).
  void resizeAboutCentre(Size size) override;
  // The window's top-left corner in top-down screen coordinates.
  Point getPosition() const override;
  // The content's top-left corner in the same coordinates.
  Point getDialogPosition() const override;
  // The children's style, then the window's background from the style's
  // background colour ("contentBg" when that names no colour).
  void applyStyle() override;
  void relayout() override;
  void addChild(MuElement* element) override;
  void removeChild(MuElement* element) override;
  // The panels' views leave the content view before the panels go.
  void deleteChildren() override;
  void setMinSize(Size size) override;
  NativeWindow getNativeWindow() override;
  void setParentWindow(NativeWindow window) override;
  // Role 0 with a button's view also becomes the window's default button cell.
  void setButton(int role, MuElement* element) override;
  // The window's title; a sheet shows it in its own title bar and leaves
  // the parent's alone.
  void setTitle(const char* title) override;
  Size getScreenSize() const override;
  // The window's screen (else the first) visible frame less the window's
  // frame; (0, 0) without a screen.
  Size getScreenRoom() const override;
  ui::MenuBar* getMenuBar(ui::MenuActionCallback* callback) override;
  // Puts text on the general pasteboard, marked concealed, and clears it
  // after 60 s unless something else was copied meanwhile.
  void copyToClipboard(const char* text) override;

  NSWindow* window() const;
  // True while showing runs the modal loop for this dialog.
  bool isRunningModal() const { return runningCodeModal; }
  bool isAttached() const { return attached; }

  // The pasteboard type that marks a copy as concealed (a password), so
  // that clipboard managers leave it out of their history.
  static NSString* concealedType();
  // How long a copy stays on the pasteboard.
  static const int ClipboardClearMs = 60000;

  // ui::AppEventFilter
  bool filterEvent(NSEvent* event) override;
  int globalEventMask() override;
  void globalEvent(NSEvent* event) override;
  void menuTrackingBegan() override;

  // ui::WindowDelegate
  bool canBecomeKeyWindow(NSWindow* window) override;
  bool sendEvent(NSWindow* window, NSEvent* event) override;
  void windowDidResize(NSWindow* window) override;
  bool windowShouldClose(NSWindow* window) override;
  void windowDidBecomeKey(NSWindow* window) override;
  void windowDidResignKey(NSWindow* window) override;

  // os::NotificationCallback: the theme changed.
  void notify(os::NotificationRegister* reg, NSNotification* notification) override;
  // The element observer's notify stays visible beside it.
  using MuDialog::notify;

private:
  class ClipboardClearer;

  bool hasParentWindow() const { return parentWindow != nil; }
  bool isSheet() const;
  void show();
  void hide();
  void placeOverParent();
  void runModal();
  // Draws the window as it is laid out now when the frame from old to
  // frame gets smaller.
  void showContentBeforeShrinking(NSRect old, NSRect frame);
  // Ends NSApp's modal run when it is this window's.
  void stopModal();
  bool mouseDown(NSEvent* event);
  bool keyDown(NSEvent* event);
  void layoutContent();

  ui::WindowHolder holder;
  ui::RetainPtr<NSView> contentView;
  bool runningCodeModal = false;
  bool attached = false;
  NSWindow* parentWindow = nil;
  bool dragging = false;
  NSPoint dragWindowStart = NSZeroPoint;
  NSPoint dragMouseStart = NSZeroPoint;
  ui::RetainPtr<NSCursor> dragCursor;
  std::unique_ptr<ui::AppMenuBar> menuBar;
  std::unique_ptr<os::NotificationRegister> themeObserver;
  std::unique_ptr<ClipboardClearer> clipboardClearer;
};

}  // namespace mui
