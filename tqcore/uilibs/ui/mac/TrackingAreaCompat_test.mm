// The compatibility layer's tracking areas, driven by real pointer moves
// (xdotool) through the X server.
#import <AppKit/NSView.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <string>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"

// Counts the tracking events it gets as an area's owner.
@interface TrackingRecorder : NSResponder {
@public
  int entered, exited, moved;
}
@end

@implementation TrackingRecorder
- (void)mouseEntered:(NSEvent*)event {
  (void)event;
  entered++;
}
- (void)mouseExited:(NSEvent*)event {
  (void)event;
  exited++;
}
- (void)mouseMoved:(NSEvent*)event {
  (void)event;
  moved++;
}
@end

namespace {

// Moves the real pointer to the point given in the view's coordinates.
void movePointer(NSView* view, NSPoint p) {
  NSPoint inWindow = [view convertPoint:p toView:nil];
  NSPoint onScreen = [[view window] convertBaseToScreen:inWindow];
  int screenHeight = int(NSHeight([[[view window] screen] frame]));
  ASSERT_EQ(testsupport::xdotool({"mousemove", std::to_string(int(onScreen.x)),
                                  std::to_string(screenHeight - int(onScreen.y))}),
            0);
}

}  // namespace

TEST(TrackingAreaCompat, OwnersHearOfEnteringLeavingAndMovesAsTheirOptionsAsk) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  testsupport::TestWindow window(NSMakeRect(100, 100, 300, 200));
  NSWindow* w = window.get();
  ASSERT_TRUE(testsupport::focusWindow(w));
  NSView* content = [w contentView];
  movePointer(content, NSMakePoint(290, 190));

  TrackingRecorder* visible = [[[TrackingRecorder alloc] init] autorelease];
  TrackingRecorder* corner = [[[TrackingRecorder alloc] init] autorelease];
  // Added while the view is 1 × 1 and outside any window, as the element
  // back-ends do; the visible-rectangle area grows with the view.
  NSView* view = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  NSTrackingArea* whole =
      [[[NSTrackingArea alloc] initWithRect:NSZeroRect
                                    options:kTqTrackingEnterExitAlwaysVisibleRect
                                      owner:visible
                                   userInfo:nil] autorelease];
  NSTrackingArea* fixed = [[[NSTrackingArea alloc]
      initWithRect:NSMakeRect(0, 0, 20, 20)
           options:NSTrackingMouseEnteredAndExited | NSTrackingMouseMoved | NSTrackingActiveAlways
             owner:corner
          userInfo:nil] autorelease];
  EXPECT_EQ([whole owner], visible);
  [view addTrackingArea:whole];
  [view addTrackingArea:fixed];
  [view addTrackingArea:whole];
  ASSERT_EQ([[view trackingAreas] count], 2u);
  EXPECT_EQ([[view trackingAreas] objectAtIndex:0], whole);
  EXPECT_EQ([[view trackingAreas] objectAtIndex:1], fixed);
  [content addSubview:view];
  [view setFrame:NSMakeRect(20, 20, 120, 100)];
  testsupport::serveEventsFor(0.2);

  // Into the middle: only the whole-view area; it asks for no moves.
  movePointer(view, NSMakePoint(60, 50));
  EXPECT_TRUE(testsupport::serveEventsUntil([visible] { return visible->entered == 1; }));
  movePointer(view, NSMakePoint(70, 55));
  testsupport::serveEventsFor(0.3);
  EXPECT_EQ(visible->moved, 0);
  EXPECT_EQ(corner->entered, 0);

  // Into the fixed corner: entered, then moves while inside.
  movePointer(view, NSMakePoint(10, 10));
  EXPECT_TRUE(testsupport::serveEventsUntil([corner] { return corner->entered == 1; }));
  movePointer(view, NSMakePoint(12, 12));
  EXPECT_TRUE(testsupport::serveEventsUntil([corner] { return corner->moved >= 1; }));

  // Out of the view: both exited; moves outside reach nobody.
  movePointer(content, NSMakePoint(290, 190));
  EXPECT_TRUE(testsupport::serveEventsUntil(
      [&] { return visible->exited == 1 && corner->exited == 1; }));
  int movedBefore = corner->moved;
  movePointer(content, NSMakePoint(280, 180));
  testsupport::serveEventsFor(0.3);
  EXPECT_EQ(corner->moved, movedBefore);

  // A removed area tells its owner nothing more.
  [view removeTrackingArea:whole];
  [view removeTrackingArea:whole];
  ASSERT_EQ([[view trackingAreas] count], 1u);
  EXPECT_EQ([[view trackingAreas] objectAtIndex:0], fixed);
  movePointer(view, NSMakePoint(60, 50));
  movePointer(view, NSMakePoint(10, 10));
  EXPECT_TRUE(testsupport::serveEventsUntil([corner] { return corner->entered == 2; }));
  EXPECT_EQ(visible->entered, 1);

  // A view that goes takes its areas with it; a new view starts with none.
  [view removeFromSuperview];
  NSView* fresh = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  EXPECT_EQ([[fresh trackingAreas] count], 0u);
  testsupport::serveEventsFor(0.2);
}
