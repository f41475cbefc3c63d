// Captures, pixel checks and event helpers for tests in an X display.
#include "testsupport/gui/GuiTest.h"

#import <AppKit/NSApplication.h>
#import <AppKit/NSBitmapImageRep.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDate.h>
#import <Foundation/NSRunLoop.h>
#import <Foundation/NSString.h>

#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace testsupport {

namespace {

// An autorelease pool for the length of a scope, also when it throws.
class Pool {
public:
  Pool() : pool_([[NSAutoreleasePool alloc] init]) {}
  ~Pool() { [pool_ release]; }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

private:
  NSAutoreleasePool* pool_;
};

// The rep's pixels as top-down RGBA. Its rows are stored from the top row
// down, as AppKit's bitmaps are.
Capture fromBitmap(NSBitmapImageRep* rep) {
  int width = int([rep pixelsWide]);
  int height = int([rep pixelsHigh]);
  int samples = int([rep samplesPerPixel]);
  int bitsPerPixel = int([rep bitsPerPixel]);
  if ([rep isPlanar] || [rep bitsPerSample] != 8 || samples < 1 || samples > 4 ||
      bitsPerPixel < samples * 8 || width <= 0 || height <= 0)
    throw std::runtime_error("capture: unexpected bitmap layout (" +
                             std::to_string(samples) + " samples of " +
                             std::to_string(int([rep bitsPerSample])) + " bits)");
  const unsigned char* data = [rep bitmapData];
  size_t rowBytes = size_t([rep bytesPerRow]);
  bool alpha = [rep hasAlpha];
  bool alphaFirst = alpha && ([rep bitmapFormat] & NSAlphaFirstBitmapFormat);
  int colourSamples = alpha ? samples - 1 : samples;
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = data + size_t(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + size_t(x) * size_t(bitsPerPixel / 8);
      const unsigned char* colour = alphaFirst ? p + 1 : p;
      uint8_t* o = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (colourSamples >= 3) {
        o[0] = colour[0];
        o[1] = colour[1];
        o[2] = colour[2];
      } else {
        o[0] = o[1] = o[2] = colour[0];
      }
      o[3] = !alpha ? 255 : alphaFirst ? p[0] : p[samples - 1];
    }
  }
  return Capture(width, height, std::move(out));
}

Capture captureRect(NSView* view, NSRect rect) {
  if (![view window])
    throw std::runtime_error("capture: the view is not in a window");
  NSBitmapImageRep* rep = [view bitmapImageRepForCachingDisplayInRect:rect];
  if (!rep)
    throw std::runtime_error("capture: no bitmap for the view");
  [view cacheDisplayInRect:rect toBitmapImageRep:rep];
  return fromBitmap(rep);
}

std::string outputDir() {
  const char* dir = std::getenv("TQ_TEST_OUTPUT_DIR");
  if (dir && *dir)
    return dir;
  // In the build tree, wherever the program is started from: a run from
  // the source root must not leave images beside the sources.
  return TQ_BINARY_DIR "/test_output";
}

std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info)
    return "no_test";
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/')
      c = '_';  // parameterised tests
  return name;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fetches one event, waiting at most the time given, and dispatches it.
bool serveOneEvent(double wait) {
  Pool pool;
  NSEvent* event = [NSApp nextEventMatchingMask:NSAnyEventMask
                                      untilDate:[NSDate dateWithTimeIntervalSinceNow:wait]
                                         inMode:NSDefaultRunLoopMode
                                        dequeue:YES];
  if (!event)
    return false;
  [NSApp sendEvent:event];
  return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return os << text;
}

Capture::Capture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
  if (width < 0 || height < 0 || rgba_.size() != size_t(width) * size_t(height) * 4)
    throw std::invalid_argument("Capture: size and pixels disagree");
}

Rgba Capture::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw std::out_of_range("pixelAt(" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside " + std::to_string(width_) + "x" +
                            std::to_string(height_));
  const uint8_t* p = &rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

bool Capture::writePng(const std::string& path, std::string* error) const {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width_);
  image.height = png_uint_32(height_);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba_.data(), width_ * 4, nullptr))
    return true;
  if (error)
    *error = path + ": " + image.message;
  png_image_free(&image);
  return false;
}

Capture captureView(NSView* view) {
  Pool pool;
  return captureRect(view, [view bounds]);
}

Capture captureWindow(NSWindow* window) {
  Pool pool;
  NSView* content = [window contentView];
  NSView* frameView = [content superview];
  if (!frameView)
    return captureRect(content, [content bounds]);
  return captureRect(frameView, [content frame]);
}

::testing::AssertionResult pixelIs(const Capture& capture, int x, int y, Rgba expected,
                                   int tolerance) {
  std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  bool inside = x >= 0 && y >= 0 && x < capture.width() && y < capture.height();
  Rgba actual;
  if (inside) {
    actual = capture.pixelAt(x, y);
    auto near = [tolerance](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) &&
        near(actual.b, expected.b) && near(actual.a, expected.a))
      return ::testing::AssertionSuccess();
  }
  std::string error;
  std::string kept = keepFailedImage(capture, &error);
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (inside)
    failure << "pixel at " << where << " is " << actual << ", expected " << expected
            << " (tolerance " << tolerance << ")";
  else
    failure << "pixel at " << where << " lies outside the " << capture.width() << "x"
            << capture.height() << " capture";
  if (kept.empty())
    failure << "; the image could not be kept: " << error;
  else
    failure << "; image kept as " << kept;
  return failure;
}

std::string keepFailedImage(const Capture& capture, std::string* error) {
  static int count = 0;
  std::string dir = outputDir();
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    if (error)
      *error = dir + ": " + std::strerror(errno);
    return std::string();
  }
  std::string path = dir + "/" + currentTestName() + "-" + std::to_string(++count) + ".png";
  if (!capture.writePng(path, error))
    return std::string();
  return path;
}

Capture crop(const Capture& capture, int x, int y, int width, int height) {
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > capture.width() ||
      y + height > capture.height())
    throw std::out_of_range("crop outside the capture");
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t(width) * size_t(height) * 4);
  for (int row = y; row < y + height; ++row) {
    auto start = capture.bytes().begin() + (ptrdiff_t(row) * capture.width() + x) * 4;
    rgba.insert(rgba.end(), start, start + ptrdiff_t(width) * 4);
  }
  return Capture(width, height, std::move(rgba));
}

bool isWhite(const Rgba& c) { return c.r + c.g + c.b > 3 * 255 - 60; }

namespace {

bool columnDrawn(const Capture& shot, int x) {
  for (int y = 0; y < shot.height(); ++y)
    if (!isWhite(shot.pixelAt(x, y)))
      return true;
  return false;
}

}  // namespace

Indicator findIndicator(const Capture& shot) {
  Indicator box;
  int x = 0;
  while (x < shot.width() && !columnDrawn(shot, x))
    ++x;
  if (x == shot.width())
    return box;
  box.left = x;
  while (x < shot.width() && columnDrawn(shot, x))
    ++x;
  box.right = x - 1;
  for (int y = 0; y < shot.height(); ++y) {
    for (int xx = box.left; xx <= box.right; ++xx) {
      if (isWhite(shot.pixelAt(xx, y)))
        continue;
      if (box.top < 0)
        box.top = y;
      box.bottom = y;
    }
  }
  return box;
}

bool closedOutline(const Capture& shot, const Indicator& box) {
  if (box.left < 0)
    return false;
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  if (!isWhite(shot.pixelAt(cx, cy)))
    return false;
  std::vector<bool> seen(size_t(shot.width()) * size_t(shot.height()));
  std::vector<std::pair<int, int>> todo{{cx, cy}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x < box.left || x > box.right || y < box.top || y > box.bottom)
      continue;
    size_t at = size_t(y) * size_t(shot.width()) + size_t(x);
    if (seen[at] || !isWhite(shot.pixelAt(x, y)))
      continue;
    if (x == box.left || x == box.right || y == box.top || y == box.bottom)
      return false;
    seen[at] = true;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  return true;
}

int gapAfter(const Capture& shot, const Indicator& box) {
  int x = box.right + 1;
  while (x < shot.width() && !columnDrawn(shot, x))
    ++x;
  return x - box.right - 1;
}

NSEvent* keyEvent(NSWindow* window, NSEventType type, const char* characters,
                  unsigned short keyCode, NSUInteger modifierFlags) {
  NSString* text = [NSString stringWithUTF8String:characters ? characters : ""];
  return [NSEvent keyEventWithType:type
                          location:NSMakePoint(0, 0)
                     modifierFlags:modifierFlags
                         timestamp:[[NSProcessInfo processInfo] systemUptime]
                      windowNumber:[window windowNumber]
                           context:nil
                        characters:text
       charactersIgnoringModifiers:text
                         isARepeat:NO
                           keyCode:keyCode];
}

NSEvent* mouseEvent(NSWindow* window, NSEventType type, double x, double y,
                    NSUInteger modifierFlags, int clickCount) {
  NSView* content = [window contentView];
  NSPoint inView = NSMakePoint(x, [content isFlipped] ? y : NSHeight([content bounds]) - y);
  NSPoint inWindow = [content convertPoint:inView toView:nil];
  return [NSEvent mouseEventWithType:type
                            location:inWindow
                       modifierFlags:modifierFlags
                           timestamp:[[NSProcessInfo processInfo] systemUptime]
                        windowNumber:[window windowNumber]
                             context:nil
                         eventNumber:0
                          clickCount:clickCount
                            pressure:clickCount ? 1.0 : 0.0];
}

void postEvent(NSEvent* event) {
  [NSApp postEvent:event atStart:NO];
}

void sendEvent(NSEvent* event) {
  [NSApp sendEvent:event];
}

int xdotool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("xdotool"));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TestWindow::TestWindow(NSRect content)
    : window_([[NSWindow alloc] initWithContentRect:content
                                          styleMask:NSTitledWindowMask
                                            backing:NSBackingStoreBuffered
                                              defer:NO]) {
  [window_ setReleasedWhenClosed:NO];
  [window_ makeKeyAndOrderFront:nil];
}

TestWindow::~TestWindow() {
  [window_ close];
  [window_ release];
}

bool focusWindow(NSWindow* window, double seconds) {
  [NSApp activateIgnoringOtherApps:YES];
  [window makeKeyAndOrderFront:nil];
  return serveEventsUntil([window] { return bool([window isKeyWindow]); }, seconds);
}

bool serveEventsUntil(const std::function<bool()>& done, double seconds) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (done())
      return true;
    double left = seconds - secondsSince(start);
    if (left <= 0)
      return false;
    serveOneEvent(left < 0.05 ? left : 0.05);
  }
}

void serveEventsFor(double seconds) {
  auto start = std::chrono::steady_clock::now();
  for (double left = seconds; left > 0; left = seconds - secondsSince(start))
    serveOneEvent(left < 0.05 ? left : 0.05);
}

}  // namespace testsupport

@implementation MenuTrackingEnder
- (void)arm {
  NSTimer* timer = [NSTimer timerWithTimeInterval:0.05
                                           target:self
                                         selector:@selector(fire:)
                                         userInfo:nil
                                          repeats:NO];
  [[NSRunLoop currentRunLoop] addTimer:timer forMode:NSEventTrackingRunLoopMode];
}
- (void)fire:(NSTimer*)timer {
  (void)timer;
  NSWindow* target = menu ? [menu window] : window;
  frame = [target frame];
  [NSApp postEvent:[NSEvent mouseEventWithType:NSRightMouseUp
                                      location:NSMakePoint(-20, -20)
                                 modifierFlags:0
                                     timestamp:0
                                  windowNumber:[target windowNumber]
                                       context:nil
                                   eventNumber:0
                                    clickCount:1
                                      pressure:0]
           atStart:NO];
}
@end
