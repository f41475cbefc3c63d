#include "tqcore/base/os/NotificationRegister.h"

#include <Foundation/NSNotification.h>
#include <exception>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& nsUtilLog() {
  static plat::LogSrc* log = new plat::LogSrc("osNSUtil");  // used until exit
  return *log;
}
// Built before main at the latest, so that a later "Log" setting reaches it.
plat::LogSrc& forceNsUtilLog = nsUtilLog();

}  // namespace

// The Cocoa-side observer: forwards nfn: to the C++ object while linked.
class NotificationRegisterOC : public NSObject {
public:
  explicit NotificationRegisterOC(os::NotificationRegister* owner) : cxx(owner) {}

  // Runs on the posting thread. Nothing thrown by the callback may reach the
  // notification centre.
  void nfn(NSNotification* notification) {
    if (!cxx || !cxx->callback_)
      return;
    try {
      cxx->callback_->notify(cxx, notification);
    } catch (const plat::Exception& e) {
      nsUtilLog().error("Unhandled exception: %s", e.str());
    } catch (const std::exception& e) {
      nsUtilLog().error("Unhandled exception: %s", e.what());
    } catch (...) {
      nsUtilLog().error("Unhandled exception: %s", "unknown exception");
    }
  }

  os::NotificationRegister* cxx;
};

namespace os {

NotificationRegister::NotificationRegister(NotificationCallback* cb, NSNotificationCenter* centre,
                                           const char* name, const void* object)
    : observer_(new NotificationRegisterOC(this)), callback_(cb), centre_(centre), name_(name) {
  if (name)
    add(name, object);
}

NotificationRegister::~NotificationRegister() {
  centre_->removeObserver(observer_);
  observer_->cxx = nullptr;
  observer_->release();
}

void NotificationRegister::add(const char* name, const void* object) {
  centre_->addObserver(observer_,
                       static_cast<NSNotificationSelector>(&NotificationRegisterOC::nfn), name,
                       object);
}

}  // namespace os
