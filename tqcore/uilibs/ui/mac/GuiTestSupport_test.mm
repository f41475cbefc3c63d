// The GUI test support the Cocoa back-end's tests stand on: captures of
// views read top-down and byte-stable, pixel checks that keep the image of
// a failed check, and synthetic events that reach views.
#import <AppKit/NSColor.h>
#import <AppKit/NSGraphics.h>
#import <AppKit/NSWindow.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/TempDir.h"
#include "testsupport/gui/GuiTest.h"
#include "tqcore/base/os/AutoreleasePool.h"

// Fills its upper half with one colour and its lower half with another,
// flipped or not; records the key and mouse events it gets.
@interface HalvesView : NSView {
@public
  BOOL flipped;
  std::vector<std::string> keys;
  std::vector<unsigned short> keyCodes;
  std::vector<NSPoint> mouseDowns;
}
@end

@implementation HalvesView
- (BOOL)isFlipped {
  return flipped;
}
- (BOOL)acceptsFirstResponder {
  return YES;
}
- (void)drawRect:(NSRect)dirty {
  (void)dirty;
  NSRect b = [self bounds];
  NSRect upper = NSMakeRect(0, flipped ? 0 : NSHeight(b) / 2, NSWidth(b), NSHeight(b) / 2);
  NSRect lower = NSMakeRect(0, flipped ? NSHeight(b) / 2 : 0, NSWidth(b), NSHeight(b) / 2);
  [[NSColor colorWithDeviceRed:1 green:0 blue:0 alpha:1] set];
  NSRectFill(upper);
  [[NSColor colorWithDeviceRed:0 green:0 blue:1 alpha:1] set];
  NSRectFill(lower);
}
- (void)keyDown:(NSEvent*)event {
  keys.push_back([[event characters] UTF8String]);
  keyCodes.push_back([event keyCode]);
}
- (void)mouseDown:(NSEvent*)event {
  mouseDowns.push_back([self convertPoint:[event locationInWindow] fromView:nil]);
}
@end

namespace {

const testsupport::Rgba kRed{255, 0, 0, 255};
const testsupport::Rgba kBlue{0, 0, 255, 255};

// A titled 300x200 window on the test display, closed at the end.
class Window {
public:
  Window() {
    testsupport::sharedTestApp();
    window_ = [[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 300, 200)
                                          styleMask:NSTitledWindowMask
                                            backing:NSBackingStoreBuffered
                                              defer:NO];
    [window_ setReleasedWhenClosed:NO];
  }
  ~Window() {
    [window_ close];
    [window_ release];
  }
  NSWindow* get() const { return window_; }

  // A HalvesView filling the content, owned by the window.
  HalvesView* addHalves(BOOL flipped) {
    HalvesView* view = [[[HalvesView alloc] initWithFrame:NSMakeRect(0, 0, 300, 200)] autorelease];
    view->flipped = flipped;
    [window_ setContentView:view];
    return view;
  }

private:
  NSWindow* window_;
};

std::vector<uint8_t> readPng(const std::string& path, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> out;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return out;
  image.format = PNG_FORMAT_RGBA;
  out.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
    out.clear();
  *width = int(image.width);
  *height = int(image.height);
  return out;
}

}  // namespace

TEST(GuiTestSupport, WindowCaptureShowsItsBackgroundColour) {
  os::AutoreleasePool pool;
  Window window;
  [window.get() setBackgroundColor:[NSColor colorWithDeviceRed:0.2 green:0.4 blue:0.6 alpha:1]];
  [window.get() orderFront:nil];
  testsupport::Capture shot = testsupport::captureWindow(window.get());
  EXPECT_EQ(shot.width(), 300);
  EXPECT_EQ(shot.height(), 200);
  EXPECT_TRUE(testsupport::pixelIs(shot, 150, 100, {51, 102, 153, 255}, 1));
}

TEST(GuiTestSupport, PixelsReadTopDownWhetherTheViewIsFlippedOrNot) {
  for (BOOL flipped : {NO, YES}) {
    SCOPED_TRACE(flipped ? "flipped" : "not flipped");
    os::AutoreleasePool pool;
    Window window;
    HalvesView* view = window.addHalves(flipped);
    [window.get() orderFront:nil];
    testsupport::Capture shot = testsupport::captureView(view);
    ASSERT_EQ(shot.width(), 300);
    ASSERT_EQ(shot.height(), 200);
    EXPECT_TRUE(testsupport::pixelIs(shot, 0, 0, kRed));
    EXPECT_TRUE(testsupport::pixelIs(shot, 150, 99, kRed));
    EXPECT_TRUE(testsupport::pixelIs(shot, 150, 100, kBlue));
    EXPECT_TRUE(testsupport::pixelIs(shot, 299, 199, kBlue));
    // The window's capture reads the same way.
    EXPECT_TRUE(testsupport::pixelIs(testsupport::captureWindow(window.get()), 5, 5, kRed));
  }
}

TEST(GuiTestSupport, CapturesOfTheSameViewAreByteEqual) {
  os::AutoreleasePool pool;
  Window window;
  HalvesView* view = window.addHalves(NO);
  [window.get() orderFront:nil];
  testsupport::Capture first = testsupport::captureView(view);
  testsupport::Capture second = testsupport::captureView(view);
  EXPECT_TRUE(first.bytes() == second.bytes());
  EXPECT_THROW(first.pixelAt(300, 0), std::out_of_range);
  EXPECT_THROW(first.pixelAt(0, -1), std::out_of_range);
}

TEST(GuiTestSupport, AFailedPixelCheckKeepsTheImageAndNamesIt) {
  os::AutoreleasePool pool;
  testsupport::TempDir dir;
  setenv("TQ_TEST_OUTPUT_DIR", dir.file("out").c_str(), 1);
  Window window;
  HalvesView* view = window.addHalves(NO);
  [window.get() orderFront:nil];
  testsupport::Capture shot = testsupport::captureView(view);

  ::testing::AssertionResult result = testsupport::pixelIs(shot, 10, 150, kRed);
  unsetenv("TQ_TEST_OUTPUT_DIR");
  ASSERT_FALSE(result);
  std::string message = result.message();
  EXPECT_NE(message.find("pixel at (10, 150) is #0000ffff, expected #ff0000ff"), std::string::npos)
      << message;
  std::string prefix = dir.file("out") + "/GuiTestSupport.AFailedPixelCheckKeepsTheImageAndNamesIt-";
  size_t at = message.find(prefix);
  ASSERT_NE(at, std::string::npos) << message;
  std::string path = message.substr(at);
  ASSERT_EQ(path.substr(path.size() - 4), ".png") << message;

  int width = 0, height = 0;
  std::vector<uint8_t> kept = readPng(path, &width, &height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  EXPECT_TRUE(kept == shot.bytes());

  // A point outside the capture fails too, with the image kept.
  ::testing::AssertionResult outside = testsupport::pixelIs(shot, 300, 0, kRed);
  EXPECT_FALSE(outside);
  EXPECT_NE(std::string(outside.message()).find("outside the 300x200 capture"), std::string::npos);
}

// Without an output folder the image goes to the build tree, not to the
// working directory (which may be the source root).
TEST(GuiTestSupport, AKeptImageNeverLandsInTheWorkingDirectory) {
  os::AutoreleasePool pool;
  testsupport::TempDir cwd;
  char* old = getcwd(nullptr, 0);
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(0, chdir(cwd.path().c_str()));
  unsetenv("TQ_TEST_OUTPUT_DIR");
  std::string error;
  std::string path = testsupport::keepFailedImage(testsupport::Capture(1, 1, std::vector<uint8_t>(4)),
                                                  &error);
  EXPECT_EQ(0, chdir(old));
  free(old);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_EQ(path[0], '/') << path;
  EXPECT_NE(path.find("/test_output/GuiTestSupport.AKeptImageNeverLandsInTheWorkingDirectory-"),
            std::string::npos) << path;
  EXPECT_EQ(path.find(cwd.path()), std::string::npos) << path;
  EXPECT_EQ(0, unlink(path.c_str())) << path;
  struct stat st;
  EXPECT_NE(0, ::stat(cwd.file("test_output").c_str(), &st));
}

TEST(GuiTestSupport, SyntheticEventsReachTheView) {
  os::AutoreleasePool pool;
  Window window;
  HalvesView* view = window.addHalves(YES);
  ASSERT_TRUE(testsupport::focusWindow(window.get()));
  ASSERT_TRUE([window.get() makeFirstResponder:view]);

  testsupport::sendEvent(testsupport::keyEvent(window.get(), NSKeyDown, "a", 38));
  testsupport::postEvent(testsupport::keyEvent(window.get(), NSKeyDown, "\xc3\xa9", 47));
  testsupport::postEvent(testsupport::mouseEvent(window.get(), NSLeftMouseDown, 30, 40));
  testsupport::postEvent(testsupport::mouseEvent(window.get(), NSLeftMouseUp, 30, 40));
  EXPECT_TRUE(testsupport::serveEventsUntil([view] { return !view->mouseDowns.empty(); }));
  EXPECT_EQ(view->keys, (std::vector<std::string>{"a", "\xc3\xa9"}));
  EXPECT_EQ(view->keyCodes, (std::vector<unsigned short>{38, 47}));
  ASSERT_EQ(view->mouseDowns.size(), 1u);
  EXPECT_EQ(view->mouseDowns[0].x, 30);
  EXPECT_EQ(view->mouseDowns[0].y, 40);
}
