// Changes of a text field's text, to C++: an edit back-end implements
// ui::TextFieldDelegate and holds a ui::TextFieldDelegateAttachment, which
// makes a TextFieldDelegateOC the control's delegate; each
// controlTextDidChange: reaches textChanged with the control. A
// plat::Exception or std::exception thrown by textChanged is logged on
// "TextFieldDelegate" as "Unhandled exception: <message>"; Cocoa goes on.
// Objective-C++ only.
#pragma once

#import <AppKit/NSControl.h>

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/uilibs/ui/mac/BridgePtr.h"

@class NSNotification;
@class TextFieldDelegateOC;

namespace ui {

class TextFieldDelegate {
public:
  virtual ~TextFieldDelegate() {}
  // The user changed control's text.
  virtual void textChanged(NSControl* control) = 0;
};

// Makes the bridge control's delegate. The destructor sets the control's
// delegate to nil, cuts the bridge's way back and releases it. The control
// is not retained: it must outlive this object.
class TextFieldDelegateAttachment : plat::NonCopyable {
public:
  TextFieldDelegateAttachment(TextFieldDelegate* delegate, NSControl* control);
  ~TextFieldDelegateAttachment();

  id bridge() const { return bridge_.get(); }

private:
  BridgePtr<TextFieldDelegateOC> bridge_;
  NSControl* control_;
};

}  // namespace ui

@interface TextFieldDelegateOC : NSObject {
@public
  ui::TextFieldDelegate* cxx;  // not owned; may be null
}
- (void)controlTextDidChange:(NSNotification*)notification;
@end
