#include "tqcore/uilibs/ui/mac/TextFieldDelegate.h"

#import <Foundation/NSNotification.h>

#include <exception>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& textFieldLog() {
  static plat::LogSrc* log = new plat::LogSrc("TextFieldDelegate");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceTextFieldLog = textFieldLog();

}  // namespace

namespace ui {

TextFieldDelegateAttachment::TextFieldDelegateAttachment(TextFieldDelegate* delegate,
                                                         NSControl* control)
    : bridge_([[TextFieldDelegateOC alloc] init], delegate), control_(control) {
  if ([control_ respondsToSelector:@selector(setDelegate:)])
    [static_cast<id>(control_) setDelegate:bridge_.get()];
}

// The control lets go of the bridge first; then the holder cuts the
// bridge's way back and releases it.
TextFieldDelegateAttachment::~TextFieldDelegateAttachment() {
  if ([control_ respondsToSelector:@selector(setDelegate:)])
    [static_cast<id>(control_) setDelegate:nil];
}

}  // namespace ui

@implementation TextFieldDelegateOC

- (void)controlTextDidChange:(NSNotification*)notification {
  if (!cxx)
    return;
  try {
    cxx->textChanged(static_cast<NSControl*>([notification object]));
  } catch (const plat::Exception& e) {
    textFieldLog().error("Unhandled exception: %s", e.str());
  } catch (const std::exception& e) {
    textFieldLog().error("Unhandled exception: %s", e.what());
  }
}

@end
