#include "tqcore/uilibs/ui/mac/WindowHolder.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"

namespace ui {

WindowDelegateAttachment::WindowDelegateAttachment(WindowDelegate* delegate, NSWindow* window)
    : bridge_([[WindowDelegateOC alloc] init]), window_(window) {
  bridge_->cxx = delegate;
  [window_ setDelegate:bridge_];
}

WindowDelegateAttachment::~WindowDelegateAttachment() {
  [window_ setDelegate:nil];
  bridge_->cxx = nullptr;
  [bridge_ release];
}

WindowCloser::WindowCloser(NSWindow* window) : window_(window) {
  [window_ setReleasedWhenClosed:NO];
}

WindowCloser::~WindowCloser() {
  [window_ close];
}

WindowHolder::WindowRef::WindowRef(WindowOC* window, WindowDelegate* delegate) : window_(window) {
  if (!window_)
    throw plat::Exception("No window to hold");
  window_->cxx = delegate;
}

WindowHolder::WindowRef::~WindowRef() {
  window_->cxx = nullptr;
  [window_ release];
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
    : window_(makeWindow(styleMask, defer, contentRect), delegate),
      closer_(window_.get()),
      attachment_(delegate ? new WindowDelegateAttachment(delegate, window_.get()) : nullptr) {}

WindowHolder::WindowHolder(WindowDelegate* delegate, WindowOC* existingWindow)
    : window_([existingWindow retain], delegate),
      closer_(window_.get()),
      attachment_(delegate ? new WindowDelegateAttachment(delegate, window_.get()) : nullptr) {}

WindowHolder::~WindowHolder() {
  window_.get()->cxx = nullptr;
  // The members go in reverse order: the attachment, the closer (close),
  // then the window's reference.
}

}  // namespace ui
