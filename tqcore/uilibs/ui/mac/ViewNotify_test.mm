#include "tqcore/uilibs/ui/mac/ViewNotify.h"

#include <gtest/gtest.h>

#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/LogCapture.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"

namespace {

struct Recorder : ui::ViewNotify {
  void viewFrameChanged(NSView* view) override {
    views.push_back(view);
    if (throwPlat)
      throw plat::Exception("boom");
  }
  std::vector<NSView*> views;
  bool throwPlat = false;
};

// Three views the test owns.
struct Views {
  Views() : app(testsupport::sharedTestApp()) {
    for (NSView*& v : view)
      v = [[NSView alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)];
  }
  ~Views() {
    for (NSView* v : view)
      [v release];
  }
  NSApplication* app;
  NSView* view[3];
};

TEST(ViewNotify, ResizedWatchedViewIsTheOneReported) {
  os::AutoreleasePool pool;
  Views v;
  Recorder target;
  {
    ui::ViewNotifyCxx notifier(&target, v.view[0]);
    notifier.addView(v.view[1]);
    [v.view[1] setFrameSize:NSMakeSize(20, 30)];
    EXPECT_EQ(target.views, std::vector<NSView*>{v.view[1]});
    [v.view[2] setFrameSize:NSMakeSize(20, 30)];  // not watched
    [v.view[0] setFrameSize:NSMakeSize(40, 30)];
    EXPECT_EQ(target.views, (std::vector<NSView*>{v.view[1], v.view[0]}));
  }
  // Gone with its notifier.
  target.views.clear();
  [v.view[0] setFrameSize:NSMakeSize(50, 30)];
  EXPECT_TRUE(target.views.empty());
}

TEST(ViewNotify, NotifierWithoutViewWatchesNothingUntilAsked) {
  os::AutoreleasePool pool;
  Views v;
  Recorder target;
  ui::ViewNotifyCxx notifier(&target, nil);
  [v.view[0] setFrameSize:NSMakeSize(20, 30)];
  EXPECT_TRUE(target.views.empty());
  notifier.addView(v.view[0]);
  [v.view[0] setFrameSize:NSMakeSize(25, 30)];
  EXPECT_EQ(target.views, std::vector<NSView*>{v.view[0]});
}

TEST(ViewNotify, ExceptionOfTheTargetIsLoggedAndGoesNoFurther) {
  os::AutoreleasePool pool;
  testsupport::LogCapture log("viewcapture", "osNSUtil", 0);
  Views v;
  Recorder target;
  target.throwPlat = true;
  ui::ViewNotifyCxx notifier(&target, v.view[0]);
  [v.view[0] setFrameSize:NSMakeSize(20, 30)];
  EXPECT_EQ(target.views.size(), 1u);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Unhandled exception: boom"});
}

// Every flipped class answers so; in a plain container view a child at
// y 0 sits at the container's top.
TEST(FlippedViews, ChildrenGrowDownFromTheTop) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSRect frame = NSMakeRect(0, 0, 100, 100);
  NSView* containers[] = {
      [[[NSViewFlipped alloc] initWithFrame:frame] autorelease],
      [[[NSControlFlipped alloc] initWithFrame:frame] autorelease],
      [[[NSTabViewFlipped alloc] initWithFrame:frame] autorelease],
      [[[NSBoxFlipped alloc] initWithFrame:frame] autorelease],
  };
  for (NSView* container : containers)
    EXPECT_TRUE([container isFlipped]) << [NSStringFromClass([container class]) UTF8String];

  NSWindow* window = [[NSWindow alloc] initWithContentRect:frame
                                                 styleMask:NSWindowStyleMaskBorderless
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  for (NSView* container : {containers[0], containers[1]}) {
    SCOPED_TRACE([NSStringFromClass([container class]) UTF8String]);
    NSView* root = [[[NSView alloc] initWithFrame:frame] autorelease];
    [window setContentView:root];
    [root addSubview:container];
    NSView* child = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
    [container addSubview:child];
    NSRect inRoot = [root convertRect:[child bounds] fromView:child];
    EXPECT_EQ(inRoot.origin.y, 90);  // root is not flipped: the child's bottom edge
  }
  [window close];  // released when closed
}

}  // namespace
