// mui::MuAutoHiderMac: the Cocoa back-end of mui::MuAutoHider. It owns the
// panel's root frame, shows the frame's view in the borderless child
// window of an embedded ui::NSViewAutoHider, and answers the child
// window's events: Return and Escape like a dialog (the key callback
// first, then the role buttons), left mouse downs through the mouse-down
// callback. The root frame is listed with the dialogs while this object
// lives. Objective-C++ only; main thread.
#pragma once

#include <memory>

#include "tqcore/uilibs/mui/MuAutoHider.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/ui/mac/NSViewAutoHider.h"
#include "tqcore/uilibs/ui/mac/WindowDelegate.h"

namespace mui {

class MuAutoHiderMac : public MuAutoHider, public ui::WindowDelegate {
public:
  // Asked whether the child window may become key, and told of mouse moves
  // outside the window's content while it is key. Nothing here sets one:
  // without it the window never becomes key and mouse moves pass.
  class WindowCallback {
  public:
    virtual ~WindowCallback() {}
    virtual bool canBecomeKey(MuAutoHiderMac* hider) = 0;
    virtual bool mouseMovedOutside(MuAutoHiderMac* hider, NSEvent* event) = 0;
  };

  // A panel of size at edge, visibleInset points left showing when hidden;
  // target (not owned, may be null) hears the slide events. The root frame
  // comes from the frame creator (bordered, no parent, no label).
  MuAutoHiderMac(const char* id, Size size, int edge, int visibleInset,
                 ui::AutoHider::Callback* target);
  // Unlists the root, closes the child window, deletes the root.
  ~MuAutoHiderMac() override;

  // The muAutoHiderFactory creator.
  static MuAutoHider* create(const char* id, Size size, int edge, int visibleInset,
                             ui::AutoHider::Callback* target);

  MuElement* getElement() override;
  // window (an NSWindow) hosts the panel over its content view.
  void attachToWindow(NativeWindow window) override;
  void setMargins(Size margins) override;
  void setBackground(const char* colour) override;
  void setObserver(MuObserver* observer, bool add) override;
  void relayout() override;
  // Role 0 answers Return, role 1 Escape; a push button for Return becomes
  // the child window's default button.
  void setButton(int role, MuElement* element) override;
  void setKeyCallback(KeyCallback* callback) override;
  void setMouseDownCallback(MouseDownCallback* callback) override;
  // The child window.
  NativeWindow getWindow() override;

  // ui::WindowDelegate.
  bool canBecomeKeyWindow(NSWindow* window) override;
  // Left mouse downs to the mouse-down callback; Return and Escape to the
  // key callback, else the role's button when it is enabled and unlocked
  // (notified with NotifyAction). True consumes the event.
  bool sendEvent(NSWindow* window, NSEvent* event) override;
  void windowDidResize(NSWindow*) override {}
  bool windowShouldClose(NSWindow*) override { return true; }
  // Observers of the root frame hear NotifyFocusGained and NotifyFocusLost.
  void windowDidBecomeKey(NSWindow* window) override;
  void windowDidResignKey(NSWindow* window) override;

  ui::NSViewAutoHider& getNSViewHider() { return hider; }

private:
  bool keyDown(NSEvent* event);

  std::unique_ptr<MuFrame> frame;
  ui::NSViewAutoHider hider;
  WindowCallback* windowCallback = nullptr;
  KeyCallback* keyCallback = nullptr;
  MouseDownCallback* mouseDownCallback = nullptr;
  MuElement* buttons[2] = {nullptr, nullptr};
  DialogRegistration registration;
};

}  // namespace mui
