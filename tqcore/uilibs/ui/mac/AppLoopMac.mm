#import "tqcore/uilibs/ui/mac/AppLoopMac.h"

#import <AppKit/NSMenu.h>
#import <AppKit/NSScreen.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSDate.h>
#import <Foundation/NSNotification.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/io/RedactUrl.h"
#include "tqcore/base/os/LaunchProcess.h"
#include "tqcore/base/os/Programs.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/UniqueFd.h"
#include "tqcore/uilibs/ui/mac/MsgBox.h"
#include "tqcore/uilibs/ui/mac/RunLoopBridge.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace {

const short kStopSubtype = 0x7C17;
const short kStoppedSubtype = 0x7C18;
// The application-defined subtype that stands for "application
// deactivated" (the AppKit-defined subtype 2 of the Mac means "window
// resized" in GNUstep).
const short kDeactivatedSubtype = kTqAppKitSubtypeApplicationDeactivated;

int displayScaleValue = 1;
bool accessory = false;
bool quitting = false;
bool launchFinished = false;
ui::AppDelegate* appDelegate = nullptr;
std::set<ui::AppEventFilter*>& filters() {
  static std::set<ui::AppEventFilter*>* set = new std::set<ui::AppEventFilter*>;
  return *set;
}
std::set<ui::AppEventFilter*>& pending() {
  static std::set<ui::AppEventFilter*>* set = new std::set<ui::AppEventFilter*>;
  return *set;
}
bool loopExists = false;

plat::LogSrc& urlLog() {
  static plat::LogSrc* log = new plat::LogSrc("AppDelegateUrlHandler");  // used until exit
  return *log;
}
plat::LogSrc& forceUrlLog = urlLog();

}  // namespace

// A window never shown that works when modal: GNUstep's modal loops hand on
// only events of the modal window or of such a window, so the stop events
// carry its number to reach sendEvent: at every modal level.
@interface AppLoopStopWindowOC : NSWindow
@end

@implementation AppLoopStopWindowOC
- (BOOL)worksWhenModal {
  return YES;
}
@end

namespace {

NSInteger stopWindowNumber() {
  static AppLoopStopWindowOC* window = nil;  // kept for the process
  if (window == nil) {
    window = [[AppLoopStopWindowOC alloc] initWithContentRect:NSMakeRect(0, 0, 1, 1)
                                                    styleMask:NSBorderlessWindowMask
                                                      backing:NSBackingStoreBuffered
                                                        defer:NO];
    [window setReleasedWhenClosed:NO];
  }
  return [window windowNumber];
}

NSEvent* appEvent(short subtype, NSInteger windowNumber = 0) {
  return [NSEvent otherEventWithType:NSApplicationDefined
                            location:NSMakePoint(0, 0)
                       modifierFlags:0
                           timestamp:0
                        windowNumber:windowNumber
                             context:nil
                             subtype:subtype
                               data1:0
                               data2:0];
}

void postAppEvent(short subtype) {
  [NSApp postEvent:appEvent(subtype, stopWindowNumber()) atStart:NO];
}

bool isOurs(NSEvent* event) {
  if ([event type] != NSApplicationDefined)
    return false;
  short subtype = [event subtype];
  return subtype == kStopSubtype || subtype == kStoppedSubtype;
}

// Asks each filter of the set, lowest address first; true once one took
// the event.
bool offerToFilters(NSEvent* event) {
  pending() = filters();
  while (!pending().empty()) {
    ui::AppEventFilter* filter = *pending().begin();
    pending().erase(pending().begin());
    if (filter->filterEvent(event)) {
      pending().clear();
      return true;
    }
  }
  return false;
}

void showError(const char* text) { ui::errorMsgBox(text); }

}  // namespace

@implementation AppLoopAppOC

- (void)sendEvent:(NSEvent*)event {
  if ([event type] == NSApplicationDefined) {
    short subtype = [event subtype];
    if (quitting && subtype == kStopSubtype) {
      if ([self modalWindow] != nil) {
        // stop: would end only the innermost modal level: one level per
        // pass, then the stop event again.
        [self stopModal];
        postAppEvent(kStopSubtype);
        return;
      }
      [[NSNotificationCenter defaultCenter]
          postNotificationName:NSApplicationWillTerminateNotification
                        object:NSApp];
      [self stop:nil];
      postAppEvent(kStoppedSubtype);
      ui::wakeAppLoop();
      return;
    }
    if ((subtype & 0xffff) == (kStoppedSubtype & 0xffff)) {
      // A loop that outlived the stop (a modal one started meanwhile):
      // stop again rather than dispatch it.
      if (quitting) {
        [self stop:nil];
        postAppEvent(kStoppedSubtype);
        ui::wakeAppLoop();
      }
      return;
    }
  }
  if (offerToFilters(event))
    return;
  [super sendEvent:event];
}

- (void)menuDidBeginTracking:(NSNotification*)notification {
  (void)notification;
  pending() = filters();
  while (!pending().empty()) {
    ui::AppEventFilter* filter = *pending().begin();
    pending().erase(pending().begin());
    filter->menuTrackingBegan();
  }
}

- (void)resignedActive:(NSNotification*)notification {
  (void)notification;
  offerToFilters(appEvent(kDeactivatedSubtype));
}

- (void)terminate:(id)sender {
  (void)sender;
  if (appDelegate == nullptr || appDelegate->applicationShouldTerminate())
    os::AppLoop::quit(0);
}

- (void)applicationWillFinishLaunching:(NSNotification*)notification {
  (void)notification;
  [[NSAppleEventManager sharedAppleEventManager] setEventHandler:self
                                                     andSelector:@selector(getUrl:withReplyEvent:)
                                                   forEventClass:kTqInternetEventClass
                                                      andEventID:kTqAEGetURL];
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  (void)notification;
  if (appDelegate)
    appDelegate->applicationDidFinishLaunching();
}

- (void)applicationDidBecomeActive:(NSNotification*)notification {
  (void)notification;
  if (appDelegate)
    appDelegate->applicationDidBecomeActive();
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)app {
  (void)app;
  return appDelegate && appDelegate->applicationShouldTerminateAfterLastWindowClosed();
}

- (BOOL)application:(NSApplication*)app openFile:(NSString*)fileName {
  (void)app;
  return appDelegate && appDelegate->openFile(fileName);
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)app hasVisibleWindows:(BOOL)visible {
  (void)app;
  if (!appDelegate)
    return YES;
  NSAppleEventDescriptor* current = [[NSAppleEventManager sharedAppleEventManager] currentAppleEvent];
  NSString* sender = [[current attributeDescriptorForKeyword:kTqKeyAddressAttr] stringValue];
  const char* text = sender ? [sender UTF8String] : "";
  return appDelegate->applicationShouldHandleReopen(visible, text ? text : "");
}

- (void)getUrl:(id)event withReplyEvent:(id)reply {
  (void)reply;
  if (!appDelegate) {
    showError("Internal error: no AppDelegate for URL scheme handler");
    return;
  }
  NSString* url = [[event paramDescriptorForKeyword:kTqKeyDirectObject] stringValue];
  try {
    appDelegate->handleUrl(url ? url : @"");
  } catch (plat::Exception& e) {
    // Nothing C++ may unwind into Cocoa.
    urlLog().error("Unhandled exception: %s", e.str());
  } catch (std::exception& e) {
    urlLog().error("Unhandled exception: %s", e.what());
  }
}

@end

namespace ui {

AppLoopImpl::AppLoopImpl() {
  installSysColorsMac();
  // GNUstep knows the screens only once the shared application exists.
  NSApplication* oc = TqSharedApplication([AppLoopAppOC class]);
  NSArray* screens = [NSScreen screens];
  if ([screens count] > 0)
    displayScaleValue = static_cast<int>([[screens objectAtIndex:0] backingScaleFactor]);
  if (!([NSApp isKindOfClass:[AppLoopAppOC class]] && NSApp == oc))
    plat::assertionFailed(
        plat::AssertionFail("[NSApp isKindOfClass:[AppLoopAppOC class]] && NSApp == oc",
                            "tqcore/uilibs/ui/mac/AppLoopImpl", __LINE__));
  [oc setDelegate:oc];
  [[NSNotificationCenter defaultCenter] addObserver:oc
                                           selector:@selector(resignedActive:)
                                               name:NSApplicationDidResignActiveNotification
                                             object:oc];
  if (accessory)
    [oc setActivationPolicy:NSApplicationActivationPolicyAccessory];
  bridgeRunLoops();
  loopExists = true;
}

AppLoopImpl::~AppLoopImpl() {
  [[NSNotificationCenter defaultCenter] removeObserver:NSApp
                                                  name:NSApplicationDidResignActiveNotification
                                                object:NSApp];
  loopExists = false;
}

int AppLoopImpl::run() {
  [NSApp run];
  // The stop is done: a later loop starts without it, and without the stop
  // events still queued.
  quitting = false;
  std::vector<NSEvent*> others;
  for (;;) {
    NSEvent* event = [NSApp nextEventMatchingMask:NSApplicationDefinedMask
                                        untilDate:[NSDate distantPast]
                                           inMode:NSDefaultRunLoopMode
                                          dequeue:YES];
    if (event == nil)
      break;
    if (!isOurs(event))
      others.push_back([event retain]);
  }
  for (NSEvent* event : others) {
    [NSApp postEvent:event atStart:NO];
    [event release];
  }
  return os::AppLoop::exitCode();
}

void AppLoopImpl::quit() {
  quitting = true;
  postAppEvent(kStopSubtype);
  wakeAppLoop();
}

void AppLoopImpl::setAccessory(bool on) {
  accessory = on;
  if (loopExists)
    [NSApp setActivationPolicy:on ? NSApplicationActivationPolicyAccessory
                                  : NSApplicationActivationPolicyRegular];
}

AppLoop::AppLoop() : os::AppLoop(true) {
  impl.reset(new AppLoopImpl);
}

int displayScale() {
  return displayScaleValue;
}

AppEventFilter::~AppEventFilter() {
  if (filters().count(this) || monitor_ != nil)
    setRegistered(this, false);
}

void AppEventFilter::setRegistered(AppEventFilter* filter, bool on) {
  NSNotificationCenter* centre = [NSNotificationCenter defaultCenter];
  if (on) {
    if (filters().empty())
      [centre addObserver:NSApp
                 selector:@selector(menuDidBeginTracking:)
                     name:NSMenuDidBeginTrackingNotification
                   object:[NSApp mainMenu]];
    int mask = filter->globalEventMask();
    if (mask != 0 && filter->monitor_ == nil)
      filter->monitor_ = TqAddGlobalEventMonitor(static_cast<unsigned long long>(mask));
    filters().insert(filter);
    return;
  }
  bool was = filters().erase(filter) > 0;
  pending().erase(filter);
  if (was && filters().empty())
    [centre removeObserver:NSApp name:NSMenuDidBeginTrackingNotification object:[NSApp mainMenu]];
  if (filter->monitor_ != nil) {
    TqRemoveGlobalEventMonitor(filter->monitor_);
    filter->monitor_ = nil;
  }
}

void stopModalRunOf(NSWindow* w) {
  if (w == nil || [NSApp modalWindow] != w) return;
  [NSApp stopModal];
  [NSApp postEvent:[NSEvent otherEventWithType:NSApplicationDefined
                                      location:NSZeroPoint
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:[w windowNumber]
                                       context:nil
                                       subtype:0
                                         data1:0
                                         data2:0]
           atStart:NO];
  wakeAppLoop();
}

bool isApplicationDeactivatedEvent(NSEvent* event) {
  return [event type] == NSApplicationDefined && [event subtype] == kDeactivatedSubtype;
}

AppDelegate::~AppDelegate() {
  if (appDelegate == this)
    setAppDelegate(nullptr);
}

void setAppDelegate(AppDelegate* delegate) {
  appDelegate = delegate;
}

void AppDelegateUrlHandler::applicationDidFinishLaunching() {
  launchFinished = true;
}

void AppDelegateUrlHandler::handleUrl(NSString* url) {
  const char* utf8 = [url UTF8String];
  std::string text = utf8 ? utf8 : "";
  urlLog().debug("Launching process to handle URL %s", io::redactUrl(text).c_str());
  try {
    // The URL carries the sign-in state: it goes over a pipe, not argv,
    // which every local user can read. Written before the start into the
    // pipe's buffer, so no write waits for the child or meets a closed end.
    if (text.size() > 16384)
      throw plat::Exception("URL too long");
    os::LaunchProcess::Config cfg;
    cfg.args = {os::getProgramPath().str(), "-uri", "-"};
    cfg.dl = 2;
    cfg.closeFrom = 3;  // the pipe's writing end must not stay open in the child
    os::LaunchProcess process(cfg);
    int childFd = 0;
    plat::UniqueFd input = process.makeChildPipe(0, &childFd);
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(input.get(), text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        throw plat::Exception("write to child");
      done += static_cast<size_t>(n);
    }
    process.start();
  } catch (plat::Exception& e) {
    urlLog().error("Unhandled exception: %s", e.str());
    showError(e.str());
    if (!launchFinished)
      exit(1);
    return;
  }
  if (!launchFinished)
    exit(0);
}

}  // namespace ui
