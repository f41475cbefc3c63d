// ui::NSFormatterCxx: lets an element filter what is typed into a text
// field. Each change the field asks about goes to a callback, which may put
// another text in its place (the field's own text rejects the keystroke)
// or refuse it. Both forms of NSFormatter's partial-string check answer
// with the same rule. An exception thrown by the callback is logged as
// "Unhandled exception: %s" on "NSFormatterCxx" and the change refused.
// Objective-C++; main thread.
#pragma once

#import <AppKit/NSControl.h>
#import <Foundation/NSFormatter.h>

#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

@class NSFormatterOC;

namespace ui {

class NSFormatterCxx {
public:
  class Callback {
  public:
    virtual ~Callback() {}
    // The text to show instead of proposed, or null to keep it.
    virtual plat::String adjustText(const char* proposed, NSControl* control) = 0;
    // Whether text may stand (asked when adjustText kept it).
    virtual bool isPartialStringValid(const char* text, NSControl* control) = 0;
  };

  // Installs a formatter over callback (not owned) on control.
  NSFormatterCxx(Callback* callback, NSControl* control);
  // Releases the formatter (the control may keep it; it then answers as
  // a formatter without callback).
  ~NSFormatterCxx();
  NSFormatterCxx(const NSFormatterCxx&) = delete;
  NSFormatterCxx& operator=(const NSFormatterCxx&) = delete;

  NSFormatter* formatter() const;

  // The rule, for proposed text replacing the field's current text: YES
  // takes proposed; NO with *replacement (set to nil first) takes that
  // instead, NO without keeps current. adjustText's text that differs from
  // proposed is the replacement unless it is current; otherwise the answer
  // is isPartialStringValid's. Without a callback: YES. GNUstep asks a
  // formatter only after the field took the change, so the edit back-end
  // applies this on controlTextDidChange: with the text from before.
  static BOOL checkPartialString(Callback* callback, NSControl* control, NSString* proposed,
                                 NSString* current, NSString** replacement);

private:
  RetainPtr<NSFormatterOC> formatter_;
};

}  // namespace ui

@interface NSFormatterOC : NSFormatter {
@public
  ui::NSFormatterCxx::Callback* cb;
  NSControl* ctrl;
}
@end
