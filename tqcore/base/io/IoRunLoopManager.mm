#include "tqcore/base/io/IoRunLoopManager.h"

#import <Foundation/NSAutoreleasePool.h>

#include "CoreFoundation/CFDate.h"
#include "tqcore/base/plat/AssertionFail.h"

namespace io {

namespace {

// The run-loop timer's own interval: 100 years of 365 days, so that it
// never fires again by itself once no plat::Timer is left.
const CFTimeInterval kHundredYears = 3.1536e9;

}  // namespace

IoRunLoopManager::IoRunLoopManager() : FdManager(false) {
  timerManager().setListener(this);
  runLoop = CFRunLoopGetCurrent();
  PLAT_ASSERT(runLoop);
  // Held, so that the loop outlives the thread's own reference when this
  // manager is a static destroyed after the thread's storage.
  CFRetain(runLoop);
  CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
  timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), kHundredYears, 0,
                               0, &IoRunLoopManager::timerCallOut, &context);
  addMode(kCFRunLoopCommonModes);
}

IoRunLoopManager::~IoRunLoopManager() {
  while (!socks.empty())
    removeSockInfo(socks.begin());
  while (!modes.empty())
    addMode(modes.front(), false);
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
  timerManager().setListener(nullptr);
  CFRelease(runLoop);
}

void IoRunLoopManager::addMode(CFStringRef mode, bool add) {
  if (add) {
    CFRunLoopAddTimer(runLoop, timer, mode);
    for (auto& entry : socks)
      CFRunLoopAddSource(runLoop, entry.second->source, mode);
    CFRetain(mode);
    modes.push_back(mode);
    return;
  }
  CFRunLoopRemoveTimer(runLoop, timer, mode);
  for (auto& entry : socks)
    CFRunLoopRemoveSource(runLoop, entry.second->source, mode);
  for (auto it = modes.begin(); it != modes.end(); ++it) {
    if (CFStringCompare(*it, mode, 0) == kCFCompareEqualTo) {
      CFStringRef held = *it;
      modes.erase(it);
      CFRelease(held);
      break;
    }
  }
}

bool IoRunLoopManager::platformSetInterest(FdHandler* handler, bool read, bool write, bool,
                                           bool accept, bool) {
  SockIter i = socks.find(handler);
  const std::vector<FdHandler*>& handlers = FdManager::handlers();
  auto j = findHandler(handler);
  PLAT_ASSERT(j != handlers.end() || i != socks.end());

  CFOptionFlags wanted = 0;
  if (read || accept)
    wanted |= kCFSocketReadCallBack;
  if (write) {
    wanted |= kCFSocketWriteCallBack;
    if (handler->connecting)
      wanted |= kCFSocketConnectCallBack;
  }

  if (!wanted) {
    if (i != socks.end())
      removeSockInfo(i);
    return false;
  }
  SockInfo* info = i != socks.end() ? i->second.get() : createSockInfo(handler);
  if (wanted != info->callBackTypes) {
    CFSocketDisableCallBacks(info->socket, info->callBackTypes & ~wanted);
    CFSocketEnableCallBacks(info->socket, wanted);
    info->callBackTypes = wanted;
  }
  return false;
}

IoRunLoopManager::SockInfo* IoRunLoopManager::createSockInfo(FdHandler* handler) {
  std::unique_ptr<SockInfo>& slot = socks[handler];
  slot.reset(new SockInfo{handler->fd, handler, 0, nullptr, nullptr, this});
  SockInfo* info = slot.get();

  CFOptionFlags types = kCFSocketReadCallBack | kCFSocketWriteCallBack;
  if (handler->connecting)
    types |= kCFSocketConnectCallBack;
  CFSocketContext context = {0, info, nullptr, nullptr, nullptr};
  info->socket = CFSocketCreateWithNative(kCFAllocatorDefault, info->fd, types,
                                          &IoRunLoopManager::socketCallOut, &context);
  PLAT_ASSERT(info->socket);
  info->callBackTypes = types;
  if (!handler->connecting) {
    CFSocketDisableCallBacks(info->socket, kCFSocketWriteCallBack);
    info->callBackTypes &= ~CFOptionFlags(kCFSocketWriteCallBack);
  }
  // Write and connect call-backs are one-shot; invalidating the socket
  // leaves the descriptor to the handler.
  CFSocketSetSocketFlags(info->socket, kCFSocketAutomaticallyReenableReadCallBack);
  info->source = CFSocketCreateRunLoopSource(kCFAllocatorDefault, info->socket, 0);
  for (CFStringRef mode : modes)
    CFRunLoopAddSource(runLoop, info->source, mode);
  return info;
}

void IoRunLoopManager::removeSockInfo(SockIter it) {
  std::unique_ptr<SockInfo> info = std::move(it->second);
  socks.erase(it);
  for (CFStringRef mode : modes)
    CFRunLoopRemoveSource(runLoop, info->source, mode);
  CFRunLoopSourceInvalidate(info->source);
  CFSocketInvalidate(info->socket);
  CFRelease(info->source);
  CFRelease(info->socket);
}

void IoRunLoopManager::rearmTimer(int ms) {
  rearmed = true;
  if (ms >= 0)
    CFRunLoopTimerSetNextFireDate(timer, CFAbsoluteTimeGetCurrent() + ms / 1000.0);
}

void IoRunLoopManager::nextTimeoutChanged(int ms) {
  // Not through the virtual call: that one is the fallback after a pass.
  IoRunLoopManager::rearmTimer(ms);
}

namespace {

// An autorelease pool for one dispatch, released also when it throws.
class DispatchPool {
public:
  DispatchPool() : pool_([[NSAutoreleasePool alloc] init]) {}
  ~DispatchPool() { [pool_ release]; }
  DispatchPool(const DispatchPool&) = delete;
  DispatchPool& operator=(const DispatchPool&) = delete;

private:
  NSAutoreleasePool* pool_;
};

}  // namespace

void IoRunLoopManager::runDispatch() {
  DispatchPool pool;
  try {
    dispatch();
  } catch (...) {
    // Timers the exception cut off must still fire: aim the run-loop
    // timer at them before the exception leaves the call-out.
    rearmTimer(timerManager().msUntilNextTimer());
    throw;
  }
}

void IoRunLoopManager::socketCallOut(CFSocketRef s, CFSocketCallBackType type, CFDataRef,
                                     const void* data, void* info) {
  SockInfo* rec = static_cast<SockInfo*>(info);
  IoRunLoopManager* mgr = rec->manager;
  FdHandler* handler = rec->handler;
  switch (type) {
    case kCFSocketReadCallBack:
      mgr->queueRead(handler);
      break;
    case kCFSocketWriteCallBack:
      if (rec->callBackTypes & kCFSocketWriteCallBack)
        mgr->queueWrite(handler);
      break;
    case kCFSocketConnectCallBack:
      if (data)
        handler->fdConnectError(*static_cast<const SInt32*>(data));
      // The handler may have dropped its interest (and its record) or
      // left the manager while told of the error.
      if (CFSocketIsValid(s))
        mgr->queueWrite(handler);
      break;
    default:
      break;
  }
  mgr->runDispatch();
}

void IoRunLoopManager::timerCallOut(CFRunLoopTimerRef, void* info) {
  IoRunLoopManager* mgr = static_cast<IoRunLoopManager*>(info);
  mgr->rearmed = false;
  mgr->runDispatch();
  if (!mgr->rearmed)
    mgr->rearmTimer(mgr->timerManager().msUntilNextTimer());
}

}  // namespace io
