#include "tqcore/uilibs/ui/mac/NSViewAutoHider.h"

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/CocoaOps.h"
#include "tqcore/uilibs/ui/mac/FlippedViews.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace {

struct Events : ui::AutoHider::Callback {
  void autoHiderEvent(int moving, bool shown, ui::AutoHider*) override {
    seen.push_back(std::to_string(moving) + (shown ? " shown" : " hidden"));
  }
  std::vector<std::string> seen;
};

std::string rectText(NSRect r) {
  return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " +
         std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
}

class NSViewAutoHiderTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(testsupport::sharedTestApp(), nil);
    // The pointer away from every window: only a test moves it in.
    ASSERT_EQ(testsupport::xdotool({"mousemove", "1010", "10"}), 0);
    window_.reset(new testsupport::TestWindow(NSMakeRect(100, 100, 400, 300)));
    host_ = ui::RetainPtr<NSView>::adopt(
        [[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 400, 300)]);
    [window() setContentView:host_.get()];
    panel_ = ui::RetainPtr<NSView>::adopt([[NSView alloc] initWithFrame:NSMakeRect(0, 0, 200, 40)]);
  }
  void TearDown() override { window_.reset(); }

  NSWindow* window() const { return window_->get(); }
  NSView* host() const { return host_.get(); }
  NSView* panel() const { return panel_.get(); }

  os::AutoreleasePool pool;
  std::unique_ptr<testsupport::TestWindow> window_;
  ui::RetainPtr<NSView> host_;
  ui::RetainPtr<NSView> panel_;
  Events events;
};

// GNUstep leaves a child window where it is when its parent moves (no
// window manager here either): the hider moves its window itself.
TEST_F(NSViewAutoHiderTest, PanelWindowFollowsItsHostWindow) {
  ui::RetainPtr<NSWindow> child = ui::RetainPtr<NSWindow>::adopt(
      [[NSWindow alloc] initWithContentRect:NSMakeRect(150, 150, 50, 50)
                                  styleMask:NSBorderlessWindowMask
                                    backing:NSBackingStoreBuffered
                                      defer:NO]);
  [child.get() setReleasedWhenClosed:NO];
  [window() addChildWindow:child.get() ordered:NSWindowAbove];
  NSRect before = [child.get() frame];
  NSPoint origin = [window() frame].origin;
  [window() setFrameOrigin:NSMakePoint(origin.x + 40, origin.y - 30)];
  testsupport::serveEventsFor(0.3);
  EXPECT_EQ(rectText([child.get() frame]), rectText(before)) << "GNUstep moved the child window";
  [window() removeChildWindow:child.get()];
  [child.get() close];
  [window() setFrameOrigin:origin];
  testsupport::serveEventsFor(0.2);

  ui::NSViewAutoHider hider(ui::AutoHider::Top, 4, &events, nullptr);
  hider.setViews(panel(), host());
  NSRect placed = [hider.window() frame];
  [window() setFrameOrigin:NSMakePoint(origin.x + 40, origin.y - 30)];
  testsupport::serveEventsUntil([&] { return [hider.window() frame].origin.x != placed.origin.x; });
  EXPECT_EQ(rectText([hider.window() frame]),
            rectText(NSOffsetRect(placed, [window() frame].origin.x - origin.x,
                                  [window() frame].origin.y - origin.y)));
}

TEST_F(NSViewAutoHiderTest, PanelWindowIsTheVisiblePartOfThePanelOverTheHost) {
  // A host in no window: no child window, nothing shown.
  ui::RetainPtr<NSView> loose =
      ui::RetainPtr<NSView>::adopt([[NSViewFlipped alloc] initWithFrame:NSMakeRect(0, 0, 300, 200)]);
  {
    ui::NSViewAutoHider hider(ui::AutoHider::Top, 4, &events, nullptr);
    hider.setViews(panel(), loose.get());
    EXPECT_EQ(hider.hostWindow(), nil);
    EXPECT_EQ([hider.window() parentWindow], nil);
    EXPECT_FALSE([hider.window() isVisible]);
    EXPECT_EQ([panel() superview], [hider.window() contentView]);
  }
  EXPECT_EQ([panel() superview], nil);

  // Shown at the top edge, centred: the window is the panel's frame in
  // screen coordinates, a child above the host's window.
  ui::NSViewAutoHider hider(ui::AutoHider::Top, 4, &events, nullptr);
  hider.setDefaultDuration(0);
  hider.setViews(panel(), host());
  EXPECT_EQ([hider.window() parentWindow], window());
  EXPECT_TRUE([hider.window() isVisible]);
  EXPECT_TRUE([[hider.window() contentView] isFlipped]);
  EXPECT_EQ(rectText([hider.window() frame]),
            rectText(ui::viewRectToScreen(host(), NSMakeRect(100, 0, 200, 40))));
  EXPECT_EQ(rectText([panel() frame]), "0,0 200x40");

  // Hidden: 4 points remain, the panel's bottom, at the window's origin.
  hider.setShown(false, 0);
  EXPECT_EQ(rectText([hider.window() frame]),
            rectText(ui::viewRectToScreen(host(), NSMakeRect(100, 0, 200, 4))));
  EXPECT_EQ(rectText([panel() frame]), "0,-36 200x40");

  // A panel larger than its host is clipped to the host's bounds.
  [panel() setFrameSize:NSMakeSize(500, 400)];
  hider.setShown(true, 0);
  EXPECT_EQ(rectText([hider.window() frame]),
            rectText(ui::viewRectToScreen(host(), [host() bounds])));

  // A host window shown after the panel attached brings the panel along.
  [window() orderOut:nil];
  hider.setViews(panel(), host());
  EXPECT_FALSE([hider.window() isVisible]);
  [window() orderFront:nil];
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return [hider.window() isVisible]; }));
  [window() orderOut:nil];
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return ![hider.window() isVisible]; }));
  [window() makeKeyAndOrderFront:nil];
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return [hider.window() isVisible]; }));
  EXPECT_EQ([hider.window() parentWindow], window());

  // A new host: the old window lets the panel window go.
  ui::RetainPtr<NSWindow> other(window());
  hider.setViews(panel(), loose.get());
  EXPECT_EQ([[other.get() childWindows] count], 0u);
  EXPECT_FALSE([hider.window() isVisible]);

  // The host's window closing first leaves the hider without a host.
  hider.setViews(panel(), host());
  ASSERT_EQ(hider.hostWindow(), window());
  window_.reset();
  EXPECT_EQ(hider.hostWindow(), nil);
  EXPECT_EQ(hider.hostView(), nil);
  EXPECT_FALSE([hider.window() isVisible]);
}

// Real pointer moves (xdotool, in top-down screen pixels): the host's
// content is x 100..500, y 368..668; the panel slides in at its top
// middle, x 200..400, y 368..408, 4 pixels of it showing when hidden.
TEST_F(NSViewAutoHiderTest, PointerSlidesThePanelInAndOut) {
  ui::NSViewAutoHider hider(ui::AutoHider::Top, 4, &events, nullptr);
  hider.setDefaultDuration(0);
  hider.setViews(panel(), host());
  hider.setShown(false, 0);
  testsupport::serveEventsFor(0.2);
  ASSERT_FALSE(hider.isShown());

  ASSERT_EQ(testsupport::xdotool({"mousemove", "300", "370"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return hider.isShown(); }))
      << "entering the panel's visible part";

  // Out of both views: the panel stays.
  ASSERT_EQ(testsupport::xdotool({"mousemove", "1010", "10"}), 0);
  testsupport::serveEventsFor(0.5);
  EXPECT_TRUE(hider.isShown());

  ASSERT_EQ(testsupport::xdotool({"mousemove", "300", "600"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return !hider.isShown(); }))
      << "the host outside the panel";

  ASSERT_EQ(testsupport::xdotool({"mousemove", "1010", "10"}), 0);
  testsupport::serveEventsFor(0.5);
  EXPECT_FALSE(hider.isShown());
}

TEST_F(NSViewAutoHiderTest, SheetHidesThePanelUntilItEndsAndThePointerComesBack) {
  ui::NSViewAutoHider hider(ui::AutoHider::Top, 4, &events, nullptr);
  hider.setDefaultDuration(0);
  hider.setViews(panel(), host());
  ASSERT_TRUE([hider.window() isVisible]);
  events.seen.clear();

  ui::RetainPtr<NSWindow> sheet = ui::RetainPtr<NSWindow>::adopt(
      [[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, 200, 100)
                                  styleMask:NSTitledWindowMask
                                    backing:NSBackingStoreBuffered
                                      defer:NO]);
  [sheet.get() setReleasedWhenClosed:NO];
  TqBeginSheet(window(), sheet.get());
  ASSERT_EQ([window() attachedSheet], sheet.get());
  EXPECT_TRUE(hider.hasSheet());
  EXPECT_FALSE(hider.isShown());
  EXPECT_FALSE([hider.window() isVisible]);
  EXPECT_EQ([hider.window() parentWindow], nil);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"1 hidden", "0 hidden"}));

  // Attaching to a window that has a sheet keeps the panel window out.
  hider.setViews(panel(), host());
  EXPECT_TRUE(hider.hasSheet());
  EXPECT_FALSE([hider.window() isVisible]);

  // The pointer over the panel changes nothing while the sheet is there.
  ASSERT_EQ(testsupport::xdotool({"mousemove", "300", "370"}), 0);
  testsupport::serveEventsFor(0.5);
  hider.checkPointer();
  EXPECT_FALSE(hider.isShown());

  TqEndSheet(sheet.get());
  EXPECT_FALSE(hider.hasSheet());
  EXPECT_FALSE(hider.isShown());
  EXPECT_TRUE([hider.window() isVisible]);
  EXPECT_EQ([hider.window() parentWindow], window());

  // Only the pointer's next entry brings it back.
  ASSERT_EQ(testsupport::xdotool({"mousemove", "1010", "10"}), 0);
  testsupport::serveEventsFor(0.3);
  EXPECT_FALSE(hider.isShown());
  ASSERT_EQ(testsupport::xdotool({"mousemove", "300", "370"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([&] { return hider.isShown(); }));
  [sheet.get() close];
}

}  // namespace
