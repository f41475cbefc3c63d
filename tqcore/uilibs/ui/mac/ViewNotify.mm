#include "tqcore/uilibs/ui/mac/ViewNotify.h"

#import <Foundation/NSNotification.h>

#include "tqcore/base/os/NSUtil.h"

namespace ui {

ViewNotifyCxx::ViewNotifyCxx(ViewNotify* target, NSView* view)
    : target_(target), register_(this, [NSNotificationCenter defaultCenter], nullptr, nil) {
  if (view)
    addView(view);
}

ViewNotifyCxx::~ViewNotifyCxx() {}

void ViewNotifyCxx::addView(NSView* view) {
  register_.add(os::utf8FromNsString(NSViewFrameDidChangeNotification), view);
}

void ViewNotifyCxx::notify(os::NotificationRegister*, NSNotification* notification) {
  target_->viewFrameChanged(static_cast<NSView*>([notification object]));
}

}  // namespace ui
