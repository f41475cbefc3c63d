// The ground the Cocoa back-end's tests stand on: a display of their own
// with the screen the tests expect, and windows that open on it.
#import <AppKit/NSScreen.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "tqcore/base/os/AutoreleasePool.h"

TEST(TestDisplay, ScreenIsTheTestSizeAndWindowsOpenOnIt) {
  os::AutoreleasePool pool;
  ASSERT_NE(testsupport::sharedTestApp(), nil);
  NSRect screen = [[NSScreen mainScreen] frame];
  EXPECT_EQ(screen.size.width, 1024);
  EXPECT_EQ(screen.size.height, 768);

  NSWindow* window = [[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 300, 200)
                                                 styleMask:NSTitledWindowMask
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  [window orderFront:nil];
  EXPECT_TRUE([window isVisible]);
  EXPECT_EQ([[window contentView] frame].size.width, 300);
  [window close];
}
