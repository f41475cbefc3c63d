#include "tqcore/uilibs/ui/mac/RunLoopBridge.h"

#import <AppKit/NSApplication.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSObject.h>
#import <Foundation/NSRunLoop.h>
#import <Foundation/NSString.h>

#include <stdint.h>

#include <atomic>
#include <exception>

#include "CoreFoundation/CFRunLoop.h"
#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace {

plat::LogSrc& bridgeLog() {
  static plat::LogSrc* log = new plat::LogSrc("RunLoopBridge");  // used until exit
  return *log;
}
// Built before main, so that a "Log" setting reaches it.
plat::LogSrc& forceBridgeLog = bridgeLog();

// The main thread's CoreFoundation loop once bridged (retained for good).
std::atomic<CFRunLoopRef> mainLoop{nullptr};

// Runs the loop once in mode without waiting; nothing a call-out throws
// reaches Cocoa.
void serve(CFRunLoopMode mode) {
  try {
    CFRunLoopRunInMode(mode, 0, false);
  } catch (const plat::Exception& e) {
    bridgeLog().error("Unhandled exception: %s", e.str());
  } catch (const std::exception& e) {
    bridgeLog().error("Unhandled exception: %s", e.what());
  }
}

}  // namespace

// The watcher of the readiness descriptor: one CoreFoundation mode for each
// NSRunLoop mode it watches in. Made once, kept for the process's life.
@interface RunLoopBridgeOC : NSObject <RunLoopEvents> {
@public
  NSArray* nsModes;      // NSRunLoop's mode names
  CFStringRef cfModes[3];  // the CoreFoundation mode served for each
}
@end

@implementation RunLoopBridgeOC
- (void)receivedEvent:(void*)data
                 type:(RunLoopEventType)type
                extra:(void*)extra
              forMode:(NSString*)mode {
  (void) data;
  (void) type;
  (void) extra;
  for (NSUInteger i = 0; i < [nsModes count]; i++) {
    if ([mode isEqualToString:[nsModes objectAtIndex:i]]) {
      serve(cfModes[i]);
      return;
    }
  }
}
@end

namespace ui {

void bridgeRunLoops() {
  if (mainLoop.load())
    return;
  os::AutoreleasePool pool;
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  CFRetain(loop);
  // As AppKit does on the Mac, so that what the io layer schedules in the
  // common modes is served while events are tracked.
  CFRunLoopAddCommonMode(loop, CFSTR("NSEventTrackingRunLoopMode"));

  RunLoopBridgeOC* watcher = [[RunLoopBridgeOC alloc] init];
  watcher->nsModes = [[NSArray alloc] initWithObjects:NSDefaultRunLoopMode,
                                                      NSModalPanelRunLoopMode,
                                                      NSEventTrackingRunLoopMode, nil];
  watcher->cfModes[0] = kCFRunLoopDefaultMode;
  watcher->cfModes[1] = os::cfStringFromNsString(NSModalPanelRunLoopMode);
  watcher->cfModes[2] = os::cfStringFromNsString(NSEventTrackingRunLoopMode);

  void* fd = (void*) (intptr_t) CFStandInRunLoopGetDescriptor(loop);
  NSRunLoop* runLoop = [NSRunLoop currentRunLoop];
  for (NSUInteger i = 0; i < [watcher->nsModes count]; i++)
    [runLoop addEvent:fd type:ET_RDESC watcher:watcher forMode:[watcher->nsModes objectAtIndex:i]];
  mainLoop.store(loop);
}

void wakeAppLoop() {
  if (CFRunLoopRef loop = mainLoop.load())
    CFRunLoopWakeUp(loop);
}

}  // namespace ui
