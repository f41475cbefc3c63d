// The compatibility layer's general part: the modern names at the Mac's
// values, the display calls, the Mac key codes of real X input, and the
// categories for selectors GNUstep lacks.
#import <AppKit/NSSecureTextField.h>
#import <AppKit/NSView.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>

#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"

// The aliases carry the Mac's numbers, which the Cocoa code's readers know.
static_assert(NSEventTypeLeftMouseDown == 1 && NSEventTypeLeftMouseUp == 2 &&
                  NSEventTypeRightMouseDown == 3 && NSEventTypeMouseMoved == 5 &&
                  NSEventTypeLeftMouseDragged == 6 && NSEventTypeMouseEntered == 8 &&
                  NSEventTypeKeyDown == 10 && NSEventTypeFlagsChanged == 12 &&
                  NSEventTypeAppKitDefined == 13 && NSEventTypeApplicationDefined == 15 &&
                  NSEventTypeScrollWheel == 22 && NSEventTypeOtherMouseDown == 25,
              "event types");
static_assert(NSEventModifierFlagShift == 0x20000 && NSEventModifierFlagOption == 0x80000 &&
                  NSEventModifierFlagCommand == 0x100000,
              "modifier flags");
static_assert(NSButtonTypeSwitch == 3 && NSButtonTypeRadio == 4 &&
                  NSButtonTypeMomentaryChange == 5 && NSButtonTypeMomentaryPushIn == 7 &&
                  NSBezelStyleRounded == 1,
              "button types and bezel styles");

// Records the Mac key codes of the key-down and flags-changed events it
// gets.
@interface KeyCodeView : NSView {
@public
  std::vector<unsigned short> codes;
}
@end

@implementation KeyCodeView
- (BOOL)acceptsFirstResponder {
  return YES;
}
- (void)keyDown:(NSEvent*)event {
  codes.push_back(TqMacKeyCode(event));
}
- (void)flagsChanged:(NSEvent*)event {
  codes.push_back(TqMacKeyCode(event));
}
@end

TEST(AppKitCompat, MainDisplayBoundsAreTheTestScreenTopDown) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  CGDirectDisplayID main = CGMainDisplayID();
  EXPECT_NE(main, 0u);
  CGRect bounds = CGDisplayBounds(main);
  EXPECT_EQ(bounds.origin.x, 0);
  EXPECT_EQ(bounds.origin.y, 0);
  EXPECT_EQ(bounds.size.width, 1024);
  EXPECT_EQ(bounds.size.height, 768);
  CGRect unknown = CGDisplayBounds(main + 1000);
  EXPECT_EQ(unknown.size.width, 0);
  EXPECT_EQ(unknown.size.height, 0);
  EXPECT_EQ(CGSizeZero.width, 0);
  EXPECT_EQ(CGSizeZero.height, 0);
}

TEST(AppKitCompat, NumberedOptionsMeanOnGnustepWhatTheyMeanOnTheMac) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSView* view = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 10, 10)] autorelease];
  NSTrackingArea* area =
      [[[NSTrackingArea alloc] initWithRect:[view bounds]
                                    options:kTqTrackingEnterExitMovedAlwaysVisibleRect
                                      owner:view
                                   userInfo:nil] autorelease];
  NSTrackingAreaOptions options = [area options];
  EXPECT_TRUE(options & NSTrackingMouseEnteredAndExited);
  EXPECT_TRUE(options & NSTrackingMouseMoved);
  EXPECT_TRUE(options & NSTrackingActiveAlways);
  EXPECT_TRUE(options & NSTrackingInVisibleRect);
  EXPECT_FALSE(options & NSTrackingAssumeInside);
  EXPECT_EQ(kTqTrackingEnterExitAlwaysVisibleRect | NSTrackingMouseMoved,
            kTqTrackingEnterExitMovedAlwaysVisibleRect);

  // The floating level lies above normal windows and below modal panels.
  EXPECT_GT(kTqFloatingWindowLevel, NSNormalWindowLevel);
  EXPECT_GT(kTqModalPanelWindowLevel, kTqFloatingWindowLevel);
  EXPECT_NE(kTqAppKitSubtypeApplicationDeactivated, short(GSAppKitWindowResized));
}

TEST(AppKitCompat, MacKeyCodesFromCharactersAndX11Keycodes) {
  struct Case {
    unsigned short x11;
    unsigned int character;
    unsigned short mac;
  } cases[] = {
      {9, 0x1B, 53},      // Escape
      {65, ' ', 49},      // space, by its place
      {36, 0x0D, 36},     // Return
      {23, 0x09, 48},     // Tab
      {22, 0x7F, 51},     // Backspace
      {111, 0xF700, 126}, // Up, by its character
      {98, 0xF700, 126},  // Up under another keymap's keycode
      {67, 0xF704, 122},  // F1
      {119, 0xF728, 117}, // forward Delete
      {38, 'a', 0},       // a
      {38, 'q', 0},       // the key at a's place on another layout
      {52, 'z', 6},       // z
      {50, 0, 56},        // left Shift (flags changed: no character)
      {64, 0, 55},        // left Alt: GNUstep's Command
      {108, 0, 61},       // right Alt: GNUstep's Alternate, the Mac's Option
      {133, 0, 0xFFFF},   // left Windows key: GNUstep's Help modifier
      {87, 0xF72B, 83},   // keypad 1 with Num Lock off: the keypad key
      {104, 0x0D, 76},    // keypad Enter
      {200, 'x', 0xFFFF}, // unknown
  };
  for (const Case& c : cases)
    EXPECT_EQ(TqMacKeyCodeFor(c.x11, c.character), c.mac)
        << "X11 keycode " << c.x11 << ", character " << std::hex << c.character;
}

TEST(AppKitCompat, RealKeysReachAViewAsMacKeyCodes) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  NSWindow* window = [[[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 300, 200)
                                                  styleMask:NSTitledWindowMask
                                                    backing:NSBackingStoreBuffered
                                                      defer:NO] autorelease];
  [window setReleasedWhenClosed:NO];
  KeyCodeView* view = [[[KeyCodeView alloc] initWithFrame:NSMakeRect(0, 0, 300, 200)] autorelease];
  [window setContentView:view];
  ASSERT_TRUE(testsupport::focusWindow(window));
  ASSERT_TRUE([window makeFirstResponder:view]);

  ASSERT_EQ(testsupport::xdotool({"key", "Escape", "space", "Return", "a", "Up", "F1"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([view] { return view->codes.size() >= 6; }));
  EXPECT_EQ(view->codes, (std::vector<unsigned short>{53, 49, 36, 0, 126, 122}));

  // Modifiers come as flags-changed events, down and up; left Alt is
  // GNUstep's Command.
  view->codes.clear();
  ASSERT_EQ(testsupport::xdotool({"key", "Shift_L", "Control_L", "Alt_L"}), 0);
  EXPECT_TRUE(testsupport::serveEventsUntil([view] { return view->codes.size() >= 6; }));
  EXPECT_EQ(view->codes, (std::vector<unsigned short>{56, 56, 59, 59, 55, 55}));
  // Not a key event: no key code.
  EXPECT_EQ(TqMacKeyCode(testsupport::mouseEvent(window, NSLeftMouseDown, 5, 5)), 0xFFFF);
  [window close];
}

TEST(AppKitCompat, ActivationPolicyIsStored) {
  os::AutoreleasePool pool;
  NSApplication* app = testsupport::sharedTestApp();
  EXPECT_EQ([app activationPolicy], NSApplicationActivationPolicyRegular);
  EXPECT_TRUE([app setActivationPolicy:NSApplicationActivationPolicyAccessory]);
  EXPECT_EQ([app activationPolicy], NSApplicationActivationPolicyAccessory);
  EXPECT_FALSE([app setActivationPolicy:NSApplicationActivationPolicy(7)]);
  EXPECT_EQ([app activationPolicy], NSApplicationActivationPolicyAccessory);
  EXPECT_TRUE([app setActivationPolicy:NSApplicationActivationPolicyRegular]);
}

TEST(AppKitCompat, DockTileKeepsItsBadgeAndFieldsTakeAnyInputSource) {
  os::AutoreleasePool pool;
  NSApplication* app = testsupport::sharedTestApp();
  NSDockTile* tile = [app dockTile];
  ASSERT_NE(tile, nil);
  EXPECT_EQ([app dockTile], tile);
  [tile setBadgeLabel:@"3"];
  EXPECT_TRUE([[[app dockTile] badgeLabel] isEqualToString:@"3"]);

  NSSecureTextField* field =
      [[[NSSecureTextField alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)] autorelease];
  ASSERT_TRUE([[field cell] respondsToSelector:@selector(setAllowedInputSourceLocales:)]);
  [[field cell] setAllowedInputSourceLocales:nil];
}
