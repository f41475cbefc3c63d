#include "tqcore/uilibs/ui/mac/Action.h"

#import <AppKit/NSControl.h>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& actionLog() {
  static plat::LogSrc* log = new plat::LogSrc("ActionCxx");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceActionLog = actionLog();

}  // namespace

@implementation ActionOC

- (void)action:(id)sender {
  if (!cxx)
    return;
  try {
    cxx->action(sender);
  } catch (const plat::Exception& e) {
    actionLog().error("Unhandled exception: %s", e.str());
  }
}

- (void)doubleClick:(id)sender {
  if (!cxx)
    return;
  try {
    cxx->doubleClick(sender);
  } catch (const plat::Exception& e) {
    actionLog().error("Unhandled exception: %s", e.str());
  }
}

@end

namespace ui {

Action::Action(ActionCallback* callback, id control)
    : target_([[ActionOC alloc] init], callback) {
  if (control)
    attach(control);
}

Action::~Action() = default;

void Action::attach(id control) {
  [control setTarget:target_.get()];
  [control setAction:@selector(action:)];
}

}  // namespace ui
