#include "tqcore/uilibs/ui/mac/Screens.h"

#import <AppKit/NSApplication.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSValue.h>

#include <gtest/gtest.h>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/uilibs/ui/mac/WindowHolder.h"

namespace {

// A borderless window of the given content size, which is its frame size.
struct TestWindow {
  explicit TestWindow(CGFloat width, CGFloat height)
      : app(testsupport::sharedTestApp()),
        holder(nullptr, NSWindowStyleMaskBorderless, false, NSMakeRect(0, 0, width, height)) {}
  NSRect frame() const { return [holder.window() frame]; }
  NSApplication* app;
  ui::WindowHolder holder;
};

// The test display: one screen of 1024x768 whose visible frame is all of it.
TEST(Screens, TheTestDisplayIsOneWholeScreen) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  ASSERT_EQ([[NSScreen screens] count], 1u);
  NSRect visible = [[[NSScreen screens] objectAtIndex:0] visibleFrame];
  EXPECT_TRUE(NSEqualRects(visible, NSMakeRect(0, 0, 1024, 768)));
}

TEST(Screens, WithoutScreenTheCornerGoesWhereAsked) {
  os::AutoreleasePool pool;
  TestWindow w(300, 200);
  ui::placeWindowTopLeft(w.holder.window(), 100, 50, nil);
  EXPECT_TRUE(NSEqualRects(w.frame(), NSMakeRect(100, 768 - 50 - 200, 300, 200)));
  // Off the screen too: nothing keeps it inside.
  ui::placeWindowTopLeft(w.holder.window(), -40, 900, nil);
  EXPECT_TRUE(NSEqualRects(w.frame(), NSMakeRect(-40, 768 - 900 - 200, 300, 200)));
}

TEST(Screens, WithScreenTheWindowStaysInItsVisibleFrame) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSScreen* screen = [[NSScreen screens] objectAtIndex:0];
  NSRect visible = [screen visibleFrame];
  struct Case {
    CGFloat width, height;
    int x, y;
    NSRect want;  // bottom-up, as NSWindow's frame
  } cases[] = {
      // Inside: unchanged.
      {300, 200, 100, 50, NSMakeRect(100, 518, 300, 200)},
      // Wider than the visible frame: its left edge on the frame's.
      {2000, 200, 300, 50, NSMakeRect(visible.origin.x, 518, 2000, 200)},
      // Below the visible frame: up until the bottom edges meet.
      {300, 200, 100, 5000, NSMakeRect(100, visible.origin.y, 300, 200)},
      // Right of it: back until the right edges meet.
      {300, 200, 900, 50, NSMakeRect(1024 - 300, 518, 300, 200)},
      // Above and left of it: to its top-left corner.
      {300, 200, -60, -70, NSMakeRect(0, 768 - 200, 300, 200)},
      // Taller than it: its top edge on the frame's.
      {300, 1000, 100, 300, NSMakeRect(100, 768 - 1000, 300, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.x) + "," + std::to_string(c.y));
    TestWindow w(c.width, c.height);
    ui::placeWindowTopLeft(w.holder.window(), c.x, c.y, screen);
    NSRect got = w.frame();
    EXPECT_TRUE(NSEqualRects(got, c.want))
        << got.origin.x << "," << got.origin.y << " " << got.size.width << "x" << got.size.height;
  }
}

TEST(Screens, BackingScaleIsOneUnderX11AndTestsMayOverrideIt) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  EXPECT_EQ(ui::getBackingScaleFactor(), 1);
  EXPECT_EQ(ui::setBackingScaleFactorOverride(2), 0);
  EXPECT_EQ(ui::getBackingScaleFactor(), 2);
  EXPECT_EQ(ui::setBackingScaleFactorOverride(0), 2);
  EXPECT_EQ(ui::getBackingScaleFactor(), 1);
}

// GNUstep's screens carry "NSScreenNumber" in their device description, as
// the Mac's do: the display numbers come from there.
TEST(Screens, ScreensAreFoundByTheirDisplayNumber) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSScreen* screen = [[NSScreen screens] objectAtIndex:0];
  id number = [[screen deviceDescription] objectForKey:@"NSScreenNumber"];
  ASSERT_NE(number, nil);
  ASSERT_TRUE([number isKindOfClass:[NSNumber class]]);
  long displayNumber = ui::getScreenNumber(screen);
  EXPECT_EQ(displayNumber, [number longValue]);
  EXPECT_EQ(ui::getScreenByNumber(static_cast<uint32_t>(displayNumber)), screen);
  EXPECT_EQ(ui::getScreenByNumber(static_cast<uint32_t>(displayNumber) + 1), nil);
  EXPECT_EQ(ui::getScreenByNumber(0xFFFFFFFFu), nil);
}

TEST(Screens, BringingToFrontShowsTheWindow) {
  os::AutoreleasePool pool;
  TestWindow w(300, 200);
  ui::activateApp();
  EXPECT_FALSE([w.holder.window() isVisible]);
  ui::bringWindowToFront(w.holder.window());
  EXPECT_TRUE([w.holder.window() isVisible]);
}

}  // namespace
