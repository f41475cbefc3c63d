#include "tqcore/uilibs/ui/mac/Action.h"

#import <AppKit/NSButton.h>
#include <objc/runtime.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"

namespace {

// Counts what reaches it; throws while told to.
struct Recorder : ui::ActionCallback {
  void action(id sender) override {
    ++actions;
    lastSender = sender;
    if (throwPlat)
      throw plat::Exception("boom");
    if (throwOther)
      throw std::runtime_error("other");
  }
  void doubleClick(id sender) override {
    ++doubleClicks;
    lastSender = sender;
  }
  int actions = 0;
  int doubleClicks = 0;
  id lastSender = nil;
  bool throwPlat = false;
  bool throwOther = false;
};

// A button owned by the test.
struct Button {
  Button()
      : app(testsupport::sharedTestApp()),
        button([[NSButton alloc] initWithFrame:NSMakeRect(0, 0, 80, 24)]) {}
  ~Button() { [button release]; }
  NSApplication* app;
  NSButton* button;
};

TEST(Action, ClicksReachTheCallbackOnlyOnceAttached) {
  os::AutoreleasePool pool;
  Button a, b;
  Recorder recorder;
  ui::Action action(&recorder, nil);
  [a.button performClick:nil];
  EXPECT_EQ(recorder.actions, 0);

  action.attach(a.button);
  EXPECT_EQ([a.button target], action.target());
  EXPECT_TRUE(sel_isEqual([a.button action], @selector(action:)));
  [a.button performClick:nil];
  EXPECT_EQ(recorder.actions, 1);
  EXPECT_EQ(recorder.lastSender, a.button);

  // A second control reports to the same callback.
  action.attach(b.button);
  [b.button performClick:nil];
  EXPECT_EQ(recorder.actions, 2);
  EXPECT_EQ(recorder.lastSender, b.button);
}

TEST(Action, ControlGivenAtConstructionIsAttached) {
  os::AutoreleasePool pool;
  Button a;
  Recorder recorder;
  ui::Action action(&recorder, a.button);
  [a.button performClick:nil];
  EXPECT_EQ(recorder.actions, 1);
  EXPECT_EQ(recorder.doubleClicks, 0);

  [action.target() doubleClick:a.button];
  EXPECT_EQ(recorder.doubleClicks, 1);
  EXPECT_EQ(recorder.actions, 1);
}

TEST(Action, PlatExceptionIsLoggedOnceAndTheNextClickStillArrives) {
  os::AutoreleasePool pool;
  testsupport::LogCapture log("actioncapture", "ActionCxx", 0);
  Button a;
  Recorder recorder;
  ui::Action action(&recorder, a.button);
  recorder.throwPlat = true;
  [a.button performClick:nil];
  EXPECT_EQ(recorder.actions, 1);
  std::vector<testsupport::LogRecord> records = log.records();
  ASSERT_EQ(records.size(), 1u) << log.all();
  EXPECT_EQ(records[0].text, "Unhandled exception: boom");
  EXPECT_EQ(records[0].source, "ActionCxx");
  EXPECT_EQ(records[0].level, 0);

  recorder.throwPlat = false;
  [a.button performClick:nil];
  EXPECT_EQ(recorder.actions, 2);
  EXPECT_EQ(log.records().size(), 1u) << log.all();
}

TEST(Action, OtherExceptionsPassUnchanged) {
  os::AutoreleasePool pool;
  testsupport::LogCapture log("actioncapture2", "ActionCxx", 0);
  Recorder recorder;
  ui::Action action(&recorder, nil);
  recorder.throwOther = true;
  EXPECT_THROW([action.target() action:nil], std::runtime_error);
  EXPECT_EQ(log.records().size(), 0u) << log.all();
}

TEST(Action, TargetWithoutCallbackDoesNothing) {
  os::AutoreleasePool pool;
  Button a;
  ui::Action action(nullptr, a.button);
  [a.button performClick:nil];
  [action.target() doubleClick:a.button];
  SUCCEED();
}

}  // namespace
