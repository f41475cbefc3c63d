// Test support for programs that open windows in an X display of their own
// (DISPLAY_TESTS of tq_library, which links this library into each of their
// test programs): in-process captures of views with pixel checks that keep
// the image of a failed check, synthetic NSEvents, real X input through
// xdotool, and serving the application's events until a condition holds.
// Objective-C++: include it from Name_test.mm files only.
#pragma once

#import <AppKit/NSEvent.h>
#import <AppKit/NSMenu.h>
#import <AppKit/NSView.h>
#import <AppKit/NSWindow.h>
#import <Foundation/NSTimer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// One pixel of a capture, 8 bits a channel; an image without alpha reads
// a = 255.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;

  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Rgba& o) const { return !(*this == o); }
};

// "#rrggbbaa", as failure messages print it.
std::ostream& operator<<(std::ostream& os, const Rgba& c);

// An image of a view as AppKit draws it: width × height pixels, stored row
// by row from the top row down, 4 bytes (r, g, b, a) a pixel. The same view
// in the same state gives the same bytes each time.
class Capture {
public:
  Capture() = default;
  Capture(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& bytes() const { return rgba_; }

  // The pixel at (x, y) in top-down coordinates: (0, 0) is the top-left
  // pixel of the captured area, y grows downwards, whether the view is
  // flipped or not. Outside the image: throws std::out_of_range.
  Rgba pixelAt(int x, int y) const;

  // Writes the image as an RGBA PNG; false with the reason in error when
  // that fails.
  bool writePng(const std::string& path, std::string* error) const;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgba_;
};

// The view's bounds as a bitmap (bitmapImageRepForCachingDisplayInRect:
// and cacheDisplayInRect:toBitmapImageRep:), subviews included. The view
// must be in a window. GNUstep copies from the window's backing store rather
// than drawing afresh: display the window ([window display]) after changes
// first. A bitmap of a layout this reads not (planar, or not 8 bits a
// sample) throws std::runtime_error.
Capture captureView(NSView* view);

// The window's content area as it shows: its background colour (drawn by
// the window's frame view) and the content view's drawing above it.
Capture captureWindow(NSWindow* window);

// Whether the capture's pixel at (x, y), top-down, is the expected colour,
// each channel within tolerance. On failure the capture is kept as a PNG
// (keepFailedImage) and the message names the file, the point and both
// colours:
//   EXPECT_TRUE(testsupport::pixelIs(shot, 150, 100, {255, 0, 0}));
::testing::AssertionResult pixelIs(const Capture& capture, int x, int y, Rgba expected,
                                   int tolerance = 0);

// Keeps the capture as "<output folder>/<suite>.<test>-<n>.png" and returns
// its path, or an empty text with the reason in error when it could not be
// written. The output folder is $TQ_TEST_OUTPUT_DIR, else "test_output" at
// the top of the build tree, whatever the working directory; it is made
// when missing. n counts the images kept by the running program.
std::string keepFailedImage(const Capture& capture, std::string* error = nullptr);

// The part of capture at (x, y), width × height, top-down; throws
// std::out_of_range when it reaches outside.
Capture crop(const Capture& capture, int x, int y, int width, int height);

// The indicator of a check box or radio button captured on white: the
// columns from the first that shows anything up to the first white one
// after it, and the rows where those columns show anything. left is -1
// when the capture is all white.
struct Indicator {
  int left = -1, right = -1, top = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
// Within 60 of white in the sum of the channels.
bool isWhite(const Rgba& c);
Indicator findIndicator(const Capture& shot);
// Whether the white at the indicator's centre is closed in on all four
// sides: filling it from the centre never reaches the indicator's edge.
// False when the centre is not white.
bool closedOutline(const Capture& shot, const Indicator& indicator);
// The white columns between the indicator and what follows it (its
// title); all the columns to the capture's right edge when nothing does.
int gapAfter(const Capture& shot, const Indicator& indicator);

// A key event for the window, as AppKit would make it: type NSKeyDown or
// NSKeyUp, the characters (UTF-8) both as characters and as characters
// ignoring modifiers, the key code (the X11 keycode on GNUstep) and the
// modifier flags.
NSEvent* keyEvent(NSWindow* window, NSEventType type, const char* characters,
                  unsigned short keyCode, NSUInteger modifierFlags = 0);

// A mouse event for the window at the point (x, y) in top-down coordinates
// of its content view (as pixelAt reads them); clickCount 1 for downs and
// ups, 0 for moves.
NSEvent* mouseEvent(NSWindow* window, NSEventType type, double x, double y,
                    NSUInteger modifierFlags = 0, int clickCount = 1);

// Puts the event at the end of the application's queue (postEvent:atStart:
// NO); serveEventsUntil dispatches it.
void postEvent(NSEvent* event);

// Dispatches the event at once through the application (sendEvent:).
void sendEvent(NSEvent* event);

// Runs xdotool with the arguments in the program's display ($DISPLAY), for
// input that comes through the X server as a user's would:
//   testsupport::xdotool({"key", "Escape", "space", "Return"});
// Returns its exit status, or -1 when it could not be started or ended by
// a signal.
int xdotool(const std::vector<std::string>& args);

// A titled window with the content rectangle given, key and in front;
// closed and released with its owner.
class TestWindow {
public:
  explicit TestWindow(NSRect content);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  NSWindow* get() const { return window_; }

private:
  NSWindow* window_;
};

// Makes the window key and gives it the X input focus, then serves events
// until the window is key (at most the time given): real X key input then
// reaches it.
bool focusWindow(NSWindow* window, double seconds = 10);

// Fetches and dispatches the application's events (default run-loop mode)
// until done() answers true, which it is asked after each event and at
// least every 50 ms; gives up after the time given, a generous bound, and
// answers whether done() held.
bool serveEventsUntil(const std::function<bool()>& done, double seconds = 10);

// Fetches and dispatches the application's events for the time given.
void serveEventsFor(double seconds);

}  // namespace testsupport

// Ends a menu's tracking from inside it: -arm sets a timer of the tracking
// mode that, 50 ms later, records the frame of the menu's window (menu set)
// or of window, and posts a release of the right button beside it into that
// window. (GNUstep tracks the X pointer, which a test cannot move, so
// nothing is chosen.)
@interface MenuTrackingEnder : NSObject {
@public
  NSMenu* menu;      // not retained; its window is the one ended
  NSWindow* window;  // not retained; used when menu is nil
  NSRect frame;
}
- (void)arm;
- (void)fire:(NSTimer*)timer;
@end
