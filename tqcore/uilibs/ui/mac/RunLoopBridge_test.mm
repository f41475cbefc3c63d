// The main thread's io handlers and plat::Timers go on while NSApp runs: in
// a modal loop, in event tracking and in NSApp's own run, which a stop from
// a timer ends at once.
#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSDate.h>
#import <Foundation/NSObject.h>

#include "tqcore/uilibs/ui/mac/RunLoopBridge.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Timer.h"

// What ends a wait for an event: an application-defined event at the end of
// the queue.
static void postAppEvent(short subtype) {
  [NSApp postEvent:[NSEvent otherEventWithType:NSApplicationDefined
                                      location:NSMakePoint(0, 0)
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:0
                                       context:nil
                                       subtype:subtype
                                         data1:0
                                         data2:0]
           atStart:NO];
}

// GNUstep's own timers (performSelector:afterDelay:), whose call-outs
// NSRunLoop does not count as input: a stop from one, and the watchdog that
// ends a test whose loop would otherwise wait for good (nothing but input
// ends that wait, and the input under test is what failed).
@interface RunLoopBridgeTestStopper : NSObject
- (void)stopApp:(id)unused;
- (void)giveUp:(id)what;
@end

@implementation RunLoopBridgeTestStopper
- (void)stopApp:(id)unused {
  (void) unused;
  [NSApp stop:nil];
  ui::wakeAppLoop();
}
- (void)giveUp:(id)what {
  fprintf(stderr, "%s: still waiting after its watchdog's time\n", [what UTF8String]);
  abort();
}
@end

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The application, the main thread's run-loop manager and the bridge, as
// the application loop sets them up.
io::IoRunLoopManager& bridgedApp() {
  testsupport::sharedTestApp();
  io::IoRunLoopManager& manager = os::AppLoopImpl::runLoopManager();
  ui::bridgeRunLoops();
  ui::bridgeRunLoops();  // a second call changes nothing
  return manager;
}

struct SocketPair {
  SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)); }
  ~SocketPair() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2];
};

// A main-thread io handler that reads what arrives on its end.
struct Reader : io::FdHandler {
  Reader(io::FdManager& manager, int fd, std::function<void()> onRead)
      : io::FdHandler(fd, false), manager(manager), onRead(std::move(onRead)) {
    manager.registerHandler(this, true);
    manager.setInterest(this, true, false, false, false, false);
  }
  ~Reader() override { manager.registerHandler(this, false); }
  void fdReadable() override {
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
      received.append(buf, size_t(n));
    onRead();
  }
  io::FdManager& manager;
  std::function<void()> onRead;
  std::string received;
};

// A plat::Timer that runs an action when it fires.
struct Action : plat::Timer::Callback {
  explicit Action(std::function<void()> action) : action(std::move(action)) {}
  bool handleTimeout(plat::Timer*) override {
    fired++;
    firedAt = Clock::now();
    action();
    return false;
  }
  std::function<void()> action;
  int fired = 0;
  Clock::time_point firedAt;
  plat::Timer timer{this};
};

// Takes the events already queued off the queue.
void dropQueuedEvents() {
  for (int i = 0; i < 1000; i++)
    if (![NSApp nextEventMatchingMask:NSAnyEventMask
                            untilDate:[NSDate distantPast]
                               inMode:NSDefaultRunLoopMode
                              dequeue:YES])
      return;
}

TEST(RunLoopBridge, ModalRunServesIoHandlersAndATimerStopsIt) {
  os::AutoreleasePool pool;
  io::IoRunLoopManager& manager = bridgedApp();
  testsupport::TestWindow testWindow(NSMakeRect(100, 100, 300, 200));
  NSWindow* window = testWindow.get();

  // The byte is there before the modal run starts; it is read inside it,
  // and only then the 50 ms timer starts that stops the run (as on the Mac,
  // a stop from outside event handling is followed by an event).
  bool stoppedInModal = false;
  Action stop([&] {
    stoppedInModal = [NSApp modalWindow] == window;
    [NSApp stopModalWithCode:1234];
    postAppEvent(1);
    ui::wakeAppLoop();
  });
  bool readInModal = false;
  SocketPair pair;
  Reader reader(manager, pair.fds[0], [&] {
    readInModal = [NSApp modalWindow] == window;
    stop.timer.start(50);
  });
  ASSERT_EQ(1, write(pair.fds[1], "x", 1));

  RunLoopBridgeTestStopper* stopper = [[[RunLoopBridgeTestStopper alloc] init] autorelease];
  [stopper performSelector:@selector(giveUp:)
                withObject:@"runModalForWindow:"
                afterDelay:30
                   inModes:[NSArray arrayWithObject:NSModalPanelRunLoopMode]];
  Clock::time_point start = Clock::now();
  NSInteger code = [NSApp runModalForWindow:window];
  [NSObject cancelPreviousPerformRequestsWithTarget:stopper];
  double elapsed = secondsSince(start);
  [window close];
  // The stop's event stays queued: the modal run had ended before it.
  dropQueuedEvents();

  EXPECT_EQ(code, 1234);
  EXPECT_EQ(reader.received, "x");
  EXPECT_TRUE(readInModal);
  EXPECT_EQ(stop.fired, 1);
  EXPECT_TRUE(stoppedInModal);
  EXPECT_GE(elapsed, 0.045);
}

TEST(RunLoopBridge, ModalRunInsideAnIoHandlerServesTimers) {
  // A modal box shown on a message: the modal loop nests inside the io
  // handler's call-out, and timers keep firing in it.
  os::AutoreleasePool pool;
  io::IoRunLoopManager& manager = bridgedApp();
  dropQueuedEvents();
  testsupport::TestWindow testWindow(NSMakeRect(100, 100, 300, 200));
  NSWindow* window = testWindow.get();
  Action innerStop([] {
    [NSApp stopModalWithCode:77];
    postAppEvent(1);
  });
  NSInteger code = 0;
  SocketPair pair;
  Reader reader(manager, pair.fds[0], [&] {
    RunLoopBridgeTestStopper* stopper = [[[RunLoopBridgeTestStopper alloc] init] autorelease];
    [stopper performSelector:@selector(giveUp:)
                  withObject:@"runModalForWindow:"
                  afterDelay:30
                     inModes:[NSArray arrayWithObject:NSModalPanelRunLoopMode]];
    innerStop.timer.start(50);
    code = [NSApp runModalForWindow:window];
    [NSObject cancelPreviousPerformRequestsWithTarget:stopper];
    postAppEvent(9);
  });
  ASSERT_EQ(1, write(pair.fds[1], "x", 1));
  NSEvent* event = [NSApp nextEventMatchingMask:NSApplicationDefinedMask
                                      untilDate:[NSDate dateWithTimeIntervalSinceNow:30]
                                         inMode:NSDefaultRunLoopMode
                                        dequeue:YES];
  [window close];
  EXPECT_EQ(reader.received, "x");
  EXPECT_EQ(innerStop.fired, 1);
  EXPECT_EQ(code, 77);
  EXPECT_NE(event, nil);
  dropQueuedEvents();
}

TEST(RunLoopBridge, TimerFiresInEventTracking) {
  os::AutoreleasePool pool;
  bridgedApp();
  Action post([] { postAppEvent(42); });
  post.timer.start(50);
  Clock::time_point start = Clock::now();
  NSEvent* event = [NSApp nextEventMatchingMask:NSApplicationDefinedMask
                                      untilDate:[NSDate dateWithTimeIntervalSinceNow:20]
                                         inMode:NSEventTrackingRunLoopMode
                                        dequeue:YES];
  double elapsed = secondsSince(start);
  EXPECT_EQ(post.fired, 1);
  ASSERT_NE(event, nil);
  EXPECT_EQ([event type], NSApplicationDefined);
  EXPECT_EQ([event subtype], 42);
  EXPECT_GE(elapsed, 0.045);
  EXPECT_LT(elapsed, 19.0) << "the wait ended only at its time limit";
}

TEST(RunLoopBridge, AnExceptionFromACallOutIsLoggedAndTheLoopGoesOn) {
  os::AutoreleasePool pool;
  bridgedApp();
  dropQueuedEvents();
  testsupport::LogCapture log("bridgeCapture", "RunLoopBridge", 100);
  Action post([] { postAppEvent(7); });
  Action thrower([&] {
    post.timer.start(50);
    throw plat::Exception("call-out failed");
  });
  thrower.timer.start(10);
  NSEvent* event = [NSApp nextEventMatchingMask:NSApplicationDefinedMask
                                      untilDate:[NSDate dateWithTimeIntervalSinceNow:20]
                                         inMode:NSDefaultRunLoopMode
                                        dequeue:YES];
  ASSERT_NE(event, nil);
  EXPECT_EQ([event subtype], 7);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Unhandled exception: call-out failed"});
}

TEST(RunLoopBridge, StopFromATimerEndsTheApplicationsRunAtOnce) {
  os::AutoreleasePool pool;
  bridgedApp();
  dropQueuedEvents();
  Action stop([] {
    [NSApp stop:nil];
    ui::wakeAppLoop();
  });
  RunLoopBridgeTestStopper* stopper = [[[RunLoopBridgeTestStopper alloc] init] autorelease];

  const char* const kinds[] = {"plat::Timer", "NSTimer"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    [stopper performSelector:@selector(giveUp:) withObject:@"run" afterDelay:30];
    if (kind == kinds[0])
      stop.timer.start(50);
    else
      [stopper performSelector:@selector(stopApp:) withObject:nil afterDelay:0.05];
    Clock::time_point start = Clock::now();
    [NSApp run];
    double elapsed = secondsSince(start);
    [NSObject cancelPreviousPerformRequestsWithTarget:stopper];
    dropQueuedEvents();
    // About 50 ms after the start on an idle machine (within 100 ms of the
    // stop); the bound is loose for a loaded one.
    EXPECT_LT(elapsed, 2.5) << "returned " << elapsed << " s after the start";
  }
  EXPECT_EQ(stop.fired, 1);
}

}  // namespace
