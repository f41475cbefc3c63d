#include "tqcore/base/os/NotificationRegister.h"

#import <Foundation/NSNotification.h>

#include <exception>

#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& nsUtilLog() {
  static plat::LogSrc* log = new plat::LogSrc("osNSUtil");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceNsUtilLog = nsUtilLog();

// Calls the callback; nothing it throws may reach the notification centre.
void deliver(os::NotificationRegister* reg, NSNotification* notification) {
  try {
    reg->callback()->notify(reg, notification);
  } catch (const plat::Exception& e) {
    nsUtilLog().error("Unhandled exception: %s", e.str());
  } catch (const std::exception& e) {
    nsUtilLog().error("Unhandled exception: %s", e.what());
  } catch (...) {
    nsUtilLog().error("Unhandled exception: %s", "unknown exception");
  }
}

}  // namespace

// The Cocoa-side observer: forwards nfn: to the C++ object while linked.
@interface NotificationRegisterOC : NSObject {
@public
  os::NotificationRegister* cxx;
}
- (void)nfn:(NSNotification*)notification;
@end

@implementation NotificationRegisterOC
// Runs on the posting thread.
- (void)nfn:(NSNotification*)notification {
  if (cxx && cxx->callback())
    deliver(cxx, notification);
}
@end

namespace os {

NotificationRegister::NotificationRegister(NotificationCallback* cb, NSNotificationCenter* centre,
                                           const char* name, id object)
    : observer_([[NotificationRegisterOC alloc] init]), callback_(cb), centre_(centre),
      name_(name) {
  observer_->cxx = this;
  if (name)
    add(name, object);
}

NotificationRegister::~NotificationRegister() {
  [centre_ removeObserver:observer_];
  observer_->cxx = nullptr;
  [observer_ release];
}

void NotificationRegister::add(const char* name, id object) {
  [centre_ addObserver:observer_
              selector:@selector(nfn:)
                  name:nsStringFromUtf8(name)
                object:object];
}

}  // namespace os
