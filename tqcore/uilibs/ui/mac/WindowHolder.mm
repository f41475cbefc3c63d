#include "tqcore/uilibs/ui/mac/WindowHolder.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"

namespace ui {

WindowDelegateAttachment::WindowDelegateAttachment(WindowDelegate* delegate, NSWindow* window)
    : bridge_([[WindowDelegateOC alloc] init], delegate), window_(window) {
  [window_ setDelegate:bridge_.get()];
}

// The window lets go of the bridge first; then the holder cuts the
// bridge's way back and releases it.
WindowDelegateAttachment::~WindowDelegateAttachment() {
  [window_ setDelegate:nil];
}

WindowCloser::WindowCloser(NSWindow* window) : window_(window) {
  [window_ setReleasedWhenClosed:NO];
}

WindowCloser::~WindowCloser() {
  [window_ close];
}

WindowOC* WindowHolder::checked(WindowOC* window) {
  if (!window)
    throw plat::Exception("No window to hold");
  return window;
}

WindowOC* WindowHolder::makeWindow(NSWindowStyleMask styleMask, bool defer, NSRect contentRect) {
  return [[WindowOC alloc] initWithContentRect:contentRect
                                     styleMask:styleMask
                                       backing:NSBackingStoreBuffered
                                         defer:defer ? YES : NO];
}

// Should a later member throw, the members made so far undo themselves in
// reverse order: the window is closed, its cxx cleared and the window
// released.
WindowHolder::WindowHolder(WindowDelegate* delegate, NSWindowStyleMask styleMask, bool defer,
                           NSRect contentRect)
    : window_(checked(makeWindow(styleMask, defer, contentRect)), delegate),
      closer_(window_.get()),
      attachment_(delegate ? new WindowDelegateAttachment(delegate, window_.get()) : nullptr) {}

WindowHolder::WindowHolder(WindowDelegate* delegate, WindowOC* existingWindow)
    : window_(checked([existingWindow retain]), delegate),
      closer_(window_.get()),
      attachment_(delegate ? new WindowDelegateAttachment(delegate, window_.get()) : nullptr) {}

WindowHolder::~WindowHolder() {
  window_.cut();
  // The members go in reverse order: the attachment, the closer (close),
  // then the window's reference.
}

}  // namespace ui
