#include "tqcore/uilibs/ui/mac/MsgBox.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSButton.h>
#import <AppKit/NSEvent.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/ui/mac/RunLoopBridge.h"

namespace {

const bool appSet = (os::AppInfo::setApp("ploxaconnectsetup"),
                     os::AppInfo::setDisplayName("Ploxa Setup"), true);

// A plat::Timer that runs an action when it fires.
struct TimedAction : plat::Timer::Callback {
  explicit TimedAction(std::function<void()> action) : action(std::move(action)) {}
  bool handleTimeout(plat::Timer*) override {
    action();
    return false;
  }
  std::function<void()> action;
  plat::Timer timer{this};
};

void bridgedApp() {
  testsupport::sharedTestApp();
  os::AppLoopImpl::runLoopManager();
  ui::bridgeRunLoops();
}

void collectButtons(NSView* view, std::vector<NSButton*>& out) {
  NSArray* subviews = [view subviews];
  for (NSUInteger i = 0; i < [subviews count]; i++) {
    NSView* sub = [subviews objectAtIndex:i];
    if ([sub isKindOfClass:[NSButton class]]) out.push_back((NSButton*)sub);
    collectButtons(sub, out);
  }
}

void postKey(NSWindow* window, NSString* characters) {
  [NSApp postEvent:[NSEvent keyEventWithType:NSKeyDown
                                    location:NSMakePoint(0, 0)
                               modifierFlags:0
                                   timestamp:0
                                windowNumber:[window windowNumber]
                                     context:nil
                                  characters:characters
                 charactersIgnoringModifiers:characters
                                   isARepeat:NO
                                     keyCode:36]
           atStart:NO];
}

// What the box showed, seen from inside its modal loop.
struct Seen {
  std::vector<std::string> buttons;  // left to right
  std::string returnButton;          // the title of the button Return presses
  std::string parentTitle;
  bool inModal = false;
};

// Answers the box that comes up with characters, after noting what it
// shows; a watchdog ends a box nothing answered.
bool answered(std::function<bool()> show, NSString* characters, Seen& seen,
              NSWindow* parent = nil) {
  TimedAction answer([&] {
    NSWindow* box = [NSApp modalWindow];
    seen.inModal = box != nil;
    if (!box) return;
    std::vector<NSButton*> buttons;
    collectButtons([box contentView], buttons);
    std::sort(buttons.begin(), buttons.end(),
              [](NSButton* a, NSButton* b) { return [a frame].origin.x < [b frame].origin.x; });
    for (NSButton* b : buttons) {
      // The icon is a borderless button too.
      if ([[b title] length] == 0 || [b isHiddenOrHasHiddenAncestor] || ![b isBordered])
        continue;
      seen.buttons.push_back([[b title] UTF8String]);
      if ([[b keyEquivalent] isEqualToString:@"\r"]) seen.returnButton = [[b title] UTF8String];
    }
    if (parent) seen.parentTitle = [[parent title] UTF8String];
    postKey(box, characters);
  });
  TimedAction watchdog([] {
    ADD_FAILURE() << "the box was still up after 30 s";
    [NSApp stopModalWithCode:-1];
  });
  answer.timer.start(50);
  watchdog.timer.start(30000);
  return show();
}

TEST(MsgBox, ReturnAnswersTheAffirmativeButtonInEitherOrder) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  bridgedApp();
  struct Case {
    uint32_t flags;
    std::vector<std::string> buttons;  // as sorted left to right by the test
    const char* returnButton;
  } cases[] = {
      {ui::MsgBoxOk, {"OK"}, "OK"},
      {ui::MsgBoxOk | ui::MsgBoxSecondFirst, {"OK"}, "OK"},
      {ui::MsgBoxOkCancel | ui::MsgBoxQuestion, {"Cancel", "OK"}, "OK"},
      {ui::MsgBoxOkCancel | ui::MsgBoxSecondFirst, {"OK", "Cancel"}, "OK"},
      {ui::MsgBoxYesNo | ui::MsgBoxWarning, {"No", "Yes"}, "Yes"},
  };
  for (const Case& c : cases) {
    Seen seen;
    bool answer = answered([&] { return ui::msgBox(nil, "Go on?", c.flags, nullptr); }, @"\r", seen);
    EXPECT_TRUE(seen.inModal) << c.flags;
    EXPECT_TRUE(answer) << c.flags;
    EXPECT_EQ(seen.buttons, c.buttons) << c.flags;
    EXPECT_EQ(seen.returnButton, c.returnButton) << c.flags;
  }
}

TEST(MsgBox, EscapeAnswersTheOtherButton) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  bridgedApp();
  for (uint32_t flags : {uint32_t(ui::MsgBoxOkCancel), uint32_t(ui::MsgBoxOkCancel | ui::MsgBoxSecondFirst)}) {
    Seen seen;
    EXPECT_FALSE(answered([&] { return ui::msgBox(nil, "Go on?", flags, nullptr); }, @"\033", seen))
        << flags;
  }
}

TEST(MsgBox, TheParentsTitleIsTheHeadingWhileTheBoxIsUp) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  bridgedApp();
  NSWindow* parent = [[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 300, 200)
                                                 styleMask:NSWindowStyleMaskTitled
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  [parent setReleasedWhenClosed:NO];
  [parent setTitle:@"Parent"];
  [parent orderFront:nil];
  const std::string name = os::AppInfo::getDisplayNameWithMark();
  struct Case {
    const char* title;
    std::string heading;
  } cases[] = {{nullptr, name}, {"Sign in", name + " - Sign in"}};
  for (const Case& c : cases) {
    Seen seen;
    EXPECT_TRUE(answered([&] { return ui::msgBox(parent, "Text", ui::MsgBoxOkCancel, c.title); },
                         @"\r", seen, parent));
    EXPECT_EQ(seen.parentTitle, c.heading);
    EXPECT_STREQ([[parent title] UTF8String], "Parent");
  }
  [parent close];
  [parent release];
}

TEST(MsgBox, ErrorBoxWithoutADisplayWritesToStandardError) {
  // In a child: no NSApp may come to be there.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        ui::errorMsgBox("Internal error: no AppDelegate for URL scheme handler");
        exit(NSApp == nil ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Internal error: no AppDelegate for URL scheme handler\n");
}

TEST(MsgBox, ErrorBoxShowsAnAddressAsTheLogWritesIt) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        ui::errorMsgBox("Cannot launch for https://u:pw-4Kq2@h/cb?ticket=T-8Rw2");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "Cannot launch for https://<redacted>@h/cb\\?ticket=<redacted>\n");
}

TEST(MsgBox, ErrorBoxWithADisplayShowsOk) {
  os::AutoreleasePool pool;
  loc::LocaleSetter english("en");
  bridgedApp();
  Seen seen;
  answered(
      [] {
        ui::errorMsgBox("boom");
        return true;
      },
      @"\r", seen);
  EXPECT_TRUE(seen.inModal);
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK"}));
}

}  // namespace
