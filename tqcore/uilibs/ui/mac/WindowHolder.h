// ui::WindowHolder: makes a top-level WindowOC with its delegate bridges and
// tears it down so that no Cocoa message reaches the delegate while it is
// being destroyed. Held by value in the object that owns the window (a
// dialog back-end, an auto-hider), usually that object being the delegate:
//   ui::WindowHolder holder(this, NSWindowStyleMaskTitled, false, rect);
//   [holder.window() makeKeyAndOrderFront:nil];
// ui::WindowCloser and ui::WindowDelegateAttachment are its parts, usable
// alone. Objective-C++ only.
#pragma once

#include <memory>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"
#include "tqcore/uilibs/ui/mac/WindowDelegate.h"

namespace ui {

// A WindowDelegateOC made the Cocoa delegate of window, forwarding to
// delegate. The destructor sets the window's delegate to nil, cuts the
// bridge's way back and releases it. The window is not retained: it must
// outlive this object.
class WindowDelegateAttachment : plat::NonCopyable {
public:
  WindowDelegateAttachment(WindowDelegate* delegate, NSWindow* window);
  ~WindowDelegateAttachment();

private:
  BridgePtr<WindowDelegateOC> bridge_;
  NSWindow* window_;
};

// Keeps a window from freeing itself when it closes (setReleasedWhenClosed:
// NO) and closes it when it goes. The window is not retained.
class WindowCloser : plat::NonCopyable {
public:
  explicit WindowCloser(NSWindow* window);
  ~WindowCloser();

private:
  NSWindow* window_;
};

class WindowHolder : plat::NonCopyable {
public:
  // Makes a WindowOC with initWithContentRect:styleMask:backing:defer:
  // (buffered backing) whose cxx is delegate, and, when delegate is not
  // null, its WindowDelegateOC. delegate is not owned and must outlive this
  // object.
  WindowHolder(WindowDelegate* delegate, NSWindowStyleMask styleMask, bool defer,
               NSRect contentRect);
  // The same for a WindowOC the caller made; the holder takes a reference
  // of its own (the caller's stays the caller's to release).
  WindowHolder(WindowDelegate* delegate, WindowOC* existingWindow);
  // In order: the window's cxx is cleared, the delegate bridge detached and
  // released, the window closed and released.
  ~WindowHolder();

  WindowOC* window() const { return window_.get(); }

private:
  static WindowOC* makeWindow(NSWindowStyleMask styleMask, bool defer, NSRect contentRect);
  // window, or throws plat::Exception "No window to hold" when it is nil.
  static WindowOC* checked(WindowOC* window);

  // One reference to the window; releasing it clears the window's cxx
  // first, so that nothing reaches the delegate from then on.
  BridgePtr<WindowOC> window_;
  WindowCloser closer_;
  std::unique_ptr<WindowDelegateAttachment> attachment_;
};

}  // namespace ui
