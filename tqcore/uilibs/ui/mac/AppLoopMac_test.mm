// The application loop on NSApp: quit by exit code (also over modal
// levels), event filters, the delegate's terminate, and the open-URL event.
#import <AppKit/NSAlert.h>
#import <AppKit/NSApplication.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSDate.h>
#import <Foundation/NSString.h>

#include "tqcore/uilibs/ui/mac/AppLoopMac.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "gnustep/AppStartup.h"
#include "testsupport/LogCapture.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/ui/UiStrings.h"
#include "tqcore/uilibs/ui/mac/AppMenuBar.h"
#include "tqcore/uilibs/ui/mac/RunLoopBridge.h"

// Opens modal runs from GNUstep's own timers. Their call-outs do not count
// as input for NSRunLoop: as a modal run started from event handling or a
// bridged call-out would, each makes NSApp look at its queue afterwards.
@interface ModalOpener : NSObject
- (void)runModal:(NSWindow*)window;
- (void)runAlert:(id)unused;
@end

@implementation ModalOpener
- (void)runModal:(NSWindow*)window {
  [NSApp runModalForWindow:window];
  ui::wakeAppLoop();
}
- (void)runAlert:(id)unused {
  (void)unused;
  NSAlert* alert = [[NSAlert alloc] init];
  [alert setMessageText:@"Open"];
  [alert runModal];
  [alert release];
  ui::wakeAppLoop();
}
@end

namespace {

using Clock = std::chrono::steady_clock;

// Run as the relaunched child ("-uri" "-"): records argv and standard input
// in the file named by TQ_URI_RECORD and ends.
struct UriChild {
  UriChild() {
    std::ifstream cmdline("/proc/self/cmdline");
    std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::stringstream in(all);
    std::string arg;
    while (std::getline(in, arg, '\0'))
      args.push_back(arg);
    if (args.size() < 2 || args[1] != "-uri")
      return;
    const char* record = getenv("TQ_URI_RECORD");
    std::string input;
    char buf[256];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0)
      input.append(buf, size_t(n));
    if (record) {
      std::string tmp = std::string(record) + ".tmp";
      FILE* f = fopen(tmp.c_str(), "w");
      if (f) {
        for (size_t i = 1; i < args.size(); i++)
          fprintf(f, "%s\n", args[i].c_str());
        fprintf(f, "input=%s\n", input.c_str());
        fclose(f);
        rename(tmp.c_str(), record);
      }
    }
    _exit(0);
  }
} uriChild;

NSEvent* appEvent(short subtype, int data1) {
  return [NSEvent otherEventWithType:NSApplicationDefined
                            location:NSMakePoint(0, 0)
                       modifierFlags:0
                           timestamp:0
                        windowNumber:0
                             context:nil
                             subtype:subtype
                               data1:data1
                               data2:0];
}

struct Action : plat::Timer::Callback {
  explicit Action(std::function<void()> action) : action(std::move(action)) {}
  bool handleTimeout(plat::Timer*) override {
    action();
    return false;
  }
  std::function<void()> action;
  plat::Timer timer{this};
};

// Records the application-defined events with data1 > 0 it is asked about.
struct Recorder : ui::AppEventFilter {
  bool filterEvent(NSEvent* event) override {
    asked++;
    if ([event type] == NSApplicationDefined && [event data1] > 0)
      seen.push_back(int([event data1]));
    if (onEvent)
      onEvent();
    return consume;
  }
  std::vector<int> seen;
  int asked = 0;
  bool consume = false;
  std::function<void()> onEvent;
};

TEST(AppLoopMac, QuitFromATimerEndsRunAfterQueuedEventsReachTheFilters) {
  os::AutoreleasePool pool;
  ui::AppLoop loop;
  Recorder recorder;
  ui::AppEventFilter::setRegistered(&recorder, true);
  ui::AppEventFilter::setRegistered(&recorder, true);  // once only
  Clock::time_point quitAt;
  Action quit([&] {
    for (int i = 1; i <= 3; i++)
      [NSApp postEvent:appEvent(1, i) atStart:NO];
    quitAt = Clock::now();
    os::AppLoop::quit(9);
    os::AppLoop::quit(7);  // the last code counts
  });
  quit.timer.start(10);
  int code = loop.run();
  double elapsed = std::chrono::duration<double>(Clock::now() - quitAt).count();
  EXPECT_EQ(code, 7);
  EXPECT_LT(elapsed, 5.0);  // ended by the stop, not by later input
  EXPECT_EQ(recorder.seen, (std::vector<int>{1, 2, 3}));
  ui::AppEventFilter::setRegistered(&recorder, false);
}

TEST(AppLoopMac, FilterUnregisteredDuringDispatchIsNotAsked) {
  os::AutoreleasePool pool;
  ui::AppLoop loop;
  Recorder a, b;
  Recorder* first = &a < &b ? &a : &b;
  Recorder* second = first == &a ? &b : &a;
  first->onEvent = [&] { ui::AppEventFilter::setRegistered(second, false); };
  ui::AppEventFilter::setRegistered(&a, true);
  ui::AppEventFilter::setRegistered(&b, true);
  Action quit([&] {
    [NSApp postEvent:appEvent(1, 4) atStart:NO];
    os::AppLoop::quit(0);
  });
  quit.timer.start(0);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(first->seen, (std::vector<int>{4}));
  EXPECT_TRUE(second->seen.empty());
  EXPECT_EQ(second->asked, 0);
  ui::AppEventFilter::setRegistered(first, false);
}

TEST(AppLoopMac, StopSubtypeBeforeQuitIsAnOrdinaryEvent) {
  os::AutoreleasePool pool;
  ui::AppLoop loop;
  Recorder recorder;
  ui::AppEventFilter::setRegistered(&recorder, true);
  Action post([&] { [NSApp postEvent:appEvent(0x7C17, 5) atStart:NO]; });
  Action quit([&] { os::AppLoop::quit(2); });
  // Quit once the event has come through, however slowly the loop runs (a
  // quit drops stop events still queued); the long one only ends a loop
  // the event never reached, and the check below then fails.
  bool quitting = false;
  recorder.onEvent = [&] {
    if (recorder.seen.empty() || quitting) return;
    quitting = true;
    quit.timer.start(0);
  };
  Action giveUp([&] { os::AppLoop::quit(2); });
  post.timer.start(0);
  giveUp.timer.start(30000);
  EXPECT_EQ(loop.run(), 2);
  EXPECT_EQ(recorder.seen, (std::vector<int>{5}));
  ui::AppEventFilter::setRegistered(&recorder, false);
}

// The menu bar's items are named after the application.
void nameTheApp() {
  os::AppInfo::setApp("ploxaconnectsetup");
  os::AppInfo::setDisplayName("Ploxa Setup");
}

TEST(AppLoopMac, TheMenuBarsQuitCommandEndsTheRunWithZero) {
  os::AutoreleasePool pool;
  nameTheApp();
  ui::AppLoop loop;
  ui::AppMenuBar bar(nullptr, false, false, false);
  // Command-Q, as the key reaches the application.
  Action press([&] {
    NSEvent* key = [NSEvent keyEventWithType:NSKeyDown
                                    location:NSMakePoint(0, 0)
                               modifierFlags:NSEventModifierFlagCommand
                                   timestamp:0
                                windowNumber:0
                                     context:nil
                                  characters:@"q"
                 charactersIgnoringModifiers:@"q"
                                   isARepeat:NO
                                     keyCode:24];
    [NSApp postEvent:key atStart:NO];
  });
  Action giveUp([&] { os::AppLoop::quit(9); });
  press.timer.start(0);
  giveUp.timer.start(30000);
  EXPECT_EQ(loop.run(), 0);

  // The item chosen in its menu.
  NSMenuItem* quit = ui::MenuMac::getNSMenuItem(bar.getQuitItem());
  Action choose([&] { [[quit menu] performActionForItemAtIndex:[[quit menu] indexOfItem:quit]]; });
  choose.timer.start(0);
  EXPECT_EQ(loop.run(), 0);
}

// GNUstep posts NSMenuDidBeginTrackingNotification for the main menu when
// its tracking begins, so the filters hear of it.
TEST(AppLoopMac, TrackingTheMainMenuReachesTheFilters) {
  os::AutoreleasePool pool;
  nameTheApp();
  ui::AppLoop loop;
  ui::AppMenuBar bar(nullptr, false, false, false);
  struct Tracker : Recorder {
    void menuTrackingBegan() override { began++; }
    int began = 0;
  } tracker;
  ui::AppEventFilter::setRegistered(&tracker, true);
  MenuTrackingEnder* ender = [[[MenuTrackingEnder alloc] init] autorelease];
  Action track([&] {
    NSMenu* menu = [NSApp mainMenu];
    [menu display];
    NSView* rep = [menu menuRepresentation];
    ender->window = [rep window];
    [ender arm];
    NSPoint inWindow = [rep convertPoint:NSMakePoint(5, 5) toView:nil];
    [rep mouseDown:[NSEvent mouseEventWithType:NSLeftMouseDown
                                      location:inWindow
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:[[rep window] windowNumber]
                                       context:nil
                                   eventNumber:0
                                    clickCount:1
                                      pressure:1]];
    os::AppLoop::quit(0);
  });
  track.timer.start(0);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(tracker.began, 1);
  ui::AppEventFilter::setRegistered(&tracker, false);
}

struct Refuser : ui::AppDelegate {
  bool applicationShouldTerminate() override {
    asked++;
    return false;
  }
  void applicationDidFinishLaunching() override { launched++; }
  int asked = 0;
  int launched = 0;
};

TEST(AppLoopMac, TerminateAsksTheDelegate) {
  os::AutoreleasePool pool;
  ui::AppLoop loop;
  {
    Refuser refuser;
    ui::setAppDelegate(&refuser);
    Action terminate([&] { [NSApp terminate:nil]; });
    Action quit([&] { os::AppLoop::quit(3); });
    terminate.timer.start(0);
    quit.timer.start(100);
    EXPECT_EQ(loop.run(), 3);
    EXPECT_EQ(refuser.asked, 1);
  }
  // The destroyed delegate took itself out: terminate now quits with 0.
  Action terminate([&] { [NSApp terminate:nil]; });
  terminate.timer.start(0);
  EXPECT_EQ(loop.run(), 0);
}

TEST(AppLoopMac, QuitEndsEveryModalLevelAndALaterLoopRuns) {
  os::AutoreleasePool pool;
  ModalOpener* opener = [[[ModalOpener alloc] init] autorelease];
  {
    // Two nested modal windows, opened from GNUstep timers so that the
    // quit's plat::Timer fires inside the inner one.
    ui::AppLoop loop;
    testsupport::TestWindow outerWindow(NSMakeRect(100, 100, 200, 100));
    testsupport::TestWindow innerWindow(NSMakeRect(100, 100, 200, 100));
    NSWindow* outer = outerWindow.get();
    NSWindow* inner = innerWindow.get();
    [opener performSelector:@selector(runModal:) withObject:outer afterDelay:0.0];
    [opener performSelector:@selector(runModal:)
                 withObject:inner
                 afterDelay:0.05
                    inModes:[NSArray arrayWithObject:NSModalPanelRunLoopMode]];
    NSWindow* modalInQuit = nil;
    Action quit([&] {
      modalInQuit = [NSApp modalWindow];
      os::AppLoop::quit(5);
    });
    quit.timer.start(300);
    EXPECT_EQ(loop.run(), 5);
    EXPECT_EQ(modalInQuit, inner);
    EXPECT_EQ([NSApp modalWindow], nil);
    [inner close];
    [outer close];
  }
  {
    // An alert, as a message box shows it.
    ui::AppLoop loop;
    [opener performSelector:@selector(runAlert:) withObject:nil afterDelay:0.0];
    NSWindow* modalInQuit = nil;
    Action quit([&] {
      modalInQuit = [NSApp modalWindow];
      os::AppLoop::quit(5);
    });
    quit.timer.start(300);
    EXPECT_EQ(loop.run(), 5);
    EXPECT_NE(modalInQuit, nil);
  }
  // A later loop in the same process runs and stops normally.
  ui::AppLoop loop;
  Recorder recorder;
  ui::AppEventFilter::setRegistered(&recorder, true);
  Action quit([&] {
    [NSApp postEvent:appEvent(1, 8) atStart:NO];
    os::AppLoop::quit(6);
  });
  quit.timer.start(50);
  EXPECT_EQ(loop.run(), 6);
  EXPECT_EQ(recorder.seen, (std::vector<int>{8}));
  ui::AppEventFilter::setRegistered(&recorder, false);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string waitForFile(const std::string& path) {
  for (int i = 0; i < 3000; i++) {
    if (access(path.c_str(), F_OK) == 0)
      return readFile(path);
    usleep(10000);
  }
  return "";
}

// The file the relaunched child records into, removed again at the end. The
// death test's process runs the test body again: it keeps the place its
// parent chose.
struct RecordPlace {
  RecordPlace() {
    if (const char* existing = getenv("TQ_URI_RECORD")) {
      record = existing;
      dir = record.substr(0, record.rfind('/'));
      return;
    }
    char tmpl[] = "/tmp/apploopmacXXXXXX";
    if (!mkdtemp(tmpl))
      ADD_FAILURE() << "mkdtemp";
    dir = tmpl;
    record = dir + "/record";
    setenv("TQ_URI_RECORD", record.c_str(), 1);
  }
  ~RecordPlace() {
    unlink(record.c_str());
    rmdir(dir.c_str());
    unsetenv("TQ_URI_RECORD");
  }
  std::string dir, record;
};

// As the system does before launching has finished: the open-URL handler
// is the application's own.
void registerUrlHandler() {
  [[NSAppleEventManager sharedAppleEventManager] setEventHandler:NSApp
                                                     andSelector:@selector(getUrl:withReplyEvent:)
                                                   forEventClass:kTqInternetEventClass
                                                      andEventID:kTqAEGetURL];
}

const char* const kUrl = "ploxa://signin/done?state=s3cret&ticket=TK";

TEST(AppLoopMac, UrlBeforeLaunchingFinishedRelaunchesAndExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RecordPlace place;
  EXPECT_EXIT(
      {
        os::AutoreleasePool pool;
        ui::AppLoop loop;
        static ui::AppDelegateUrlHandler handler;
        ui::setAppDelegate(&handler);
        // As the system does: the URL arrives while the application starts.
        registerUrlHandler();
        TqDeliverUrlAppleEvent([NSString stringWithUTF8String:kUrl]);
        _exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(waitForFile(place.record), std::string("-uri\n-\ninput=") + kUrl + "\n");
}

TEST(AppLoopMac, UrlAfterLaunchingRelaunchesAndKeepsRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RecordPlace place;
  // In a process of its own, whose loop starts with the delegate in place.
  EXPECT_EXIT(
      {
        os::AutoreleasePool pool;
        testsupport::LogCapture log("urlcap", "AppDelegateUrlHandler", 100);
        ui::AppLoop loop;
        static ui::AppDelegateUrlHandler handler;
        ui::setAppDelegate(&handler);
        bool delivered = false;
        Action deliver([&] {
          delivered = TqDeliverUrlAppleEvent([NSString stringWithUTF8String:kUrl]);
          os::AppLoop::quit(4);
        });
        deliver.timer.start(0);
        int code = loop.run();
        std::string logged;
        for (const std::string& t : log.texts())
          logged += t + "\n";
        bool redacted = logged.find("Launching process to handle URL "
                                    "ploxa://signin/done?state=<redacted>&ticket=<redacted>") !=
                            std::string::npos &&
                        logged.find("s3cret") == std::string::npos;
        fprintf(stderr, "logged: %s\n", logged.c_str());
        _exit(delivered && redacted ? code : 10);
      },
      ::testing::ExitedWithCode(4), "");
  EXPECT_EQ(waitForFile(place.record), std::string("-uri\n-\ninput=") + kUrl + "\n");
}

TEST(AppLoopMac, FailedRelaunchIsReportedAndEndsAStartingProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A URL too long for the pipe's buffer is refused before any start.
  EXPECT_EXIT(
      {
        os::AutoreleasePool pool;
        testsupport::LogCapture log("urlfail", "AppDelegateUrlHandler", 100);
        ui::AppLoop loop;
        static ui::AppDelegateUrlHandler handler;
        ui::setAppDelegate(&handler);
        registerUrlHandler();
        std::string url = "ploxa://signin/done?state=" + std::string(20000, 'x');
        // Without a display the error box writes its text to standard error.
        unsetenv("DISPLAY");
        TqDeliverUrlAppleEvent([NSString stringWithUTF8String:url.c_str()]);
        _exit(3);
      },
      ::testing::ExitedWithCode(1), "URL too long");
}

TEST(AppLoopMac, AnotherApplicationObjectMadeFirstIsAFatalAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        os::AutoreleasePool pool;
        TqSharedApplication([NSApplication class]);
        ui::AppLoop loop;
        fprintf(stderr, "the loop was built\n");
        _exit(0);
      },
      "Assertion '\\[NSApp isKindOfClass:\\[AppLoopAppOC class\\]\\] && NSApp == oc' failed at "
      "tqcore/uilibs/ui/mac/AppLoopImpl:");
}

TEST(AppMenuStrings, TextsInEveryLanguage) {
  ui::addBuiltInUiStrings();
  ui::addBuiltInUiStrings();  // a second call changes nothing
  loc::LocaleSetter german("de");
  EXPECT_STREQ(LOC_TR_RAW("ui_appmenubar_appmenu_quit"), "%S beenden");
  loc::LocaleSetter french("fr");
  EXPECT_STREQ(LOC_TR_RAW("ui_appmenubar_windowmenu_zoom"), "R\xC3\xA9" "duire/agrandir");
  loc::LocaleSetter english("en");
  EXPECT_STREQ(LOC_TR_RAW("ui_appmenubar_appmenu_about"), "About %S");
}

}  // namespace
