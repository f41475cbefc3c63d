// The target-action bridge: a ui::Action makes one ActionOC object the
// target of Cocoa controls and forwards their "action:" and "doubleClick:"
// messages to a ui::ActionCallback. Every back-end whose control sends
// actions (buttons, checks, choices, lists, sliders) holds one.
//   ui::Action action(this, button);  // clicks reach this->action(button)
//   action.attach(otherButton);       // and those of a second control
// A plat::Exception thrown by the callback is logged on "ActionCxx" as
// "Unhandled exception: <message>" and goes no further; other exceptions
// pass unchanged.
// Objective-C++ only.
#pragma once

#import <Foundation/NSObject.h>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"

@class ActionOC;

namespace ui {

class ActionCallback {
public:
  virtual ~ActionCallback() {}
  // The control sender sent its action.
  virtual void action(id sender) = 0;
  // The control sender reported a double click (only controls given
  // setDoubleAction: with doubleClick: do, such as lists).
  virtual void doubleClick(id sender) = 0;
};

class Action : plat::NonCopyable {
public:
  // Makes the target object for callback (not owned; it must outlive this
  // object) and, when control is not nil, attaches control to it.
  Action(ActionCallback* callback, id control);
  // Cuts the target's way back and releases it; a control still pointing
  // at it must be gone or retargeted by then, as Cocoa controls do not
  // retain their target.
  ~Action();

  // Makes control send its action ("action:") to this object's target.
  void attach(id control);

  ActionOC* target() const { return target_.get(); }

private:
  BridgePtr<ActionOC> target_;
};

}  // namespace ui

// The Cocoa target: forwards to cxx while it is set.
@interface ActionOC : NSObject {
@public
  ui::ActionCallback* cxx;  // not owned; may be null
}
- (void)action:(id)sender;
- (void)doubleClick:(id)sender;
@end
