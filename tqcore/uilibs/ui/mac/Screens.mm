#include "tqcore/uilibs/ui/mac/Screens.h"

#import <AppKit/NSApplication.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSValue.h>

#include <algorithm>
#include <atomic>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/AutoreleasePool.h"

namespace ui {

namespace {

std::atomic<int> scaleOverride(0);

// The height of the main display, the top-down coordinates' reference.
CGFloat mainDisplayHeight() { return CGDisplayBounds(CGMainDisplayID()).size.height; }

}  // namespace

void bringWindowToFront(NSWindow* window) {
  [NSApp activateIgnoringOtherApps:YES];
  [window makeKeyAndOrderFront:nil];
}

void activateApp() {
  [NSApp activateIgnoringOtherApps:YES];
}

void placeWindowTopLeft(NSWindow* window, int x, int y, NSScreen* screen) {
  CGFloat height = mainDisplayHeight();
  if (screen) {
    NSRect visible = [screen visibleFrame];
    NSSize size = [window frame].size;
    int top = static_cast<int>(height - (visible.origin.y + visible.size.height));
    int bottom = static_cast<int>(top + visible.size.height);
    x = static_cast<int>(std::max<CGFloat>(
        std::min<CGFloat>(visible.size.width + visible.origin.x - size.width, x),
        visible.origin.x));
    y = static_cast<int>(std::max<CGFloat>(std::min<CGFloat>(bottom - size.height, y), top));
  }
  [window setFrameTopLeftPoint:NSMakePoint(x, height - y)];
}

int getBackingScaleFactor() {
  int forced = scaleOverride.load();
  if (forced)
    return forced;
  static const int scale = [] {
    os::AutoreleasePool pool;
    NSArray* screens = [NSScreen screens];
    if ([screens count] == 0)
      return 1;
    return static_cast<int>([[screens objectAtIndex:0] backingScaleFactor]);
  }();
  return scale;
}

int setBackingScaleFactorOverride(int scale) {
  return scaleOverride.exchange(scale);
}

long getScreenNumber(NSScreen* screen) {
  return [[[screen deviceDescription] objectForKey:@"NSScreenNumber"] longValue];
}

NSScreen* getScreenByNumber(uint32_t displayNumber) {
  NSArray* screens = [NSScreen screens];
  for (NSUInteger i = 0; i < [screens count]; ++i) {
    NSScreen* screen = [screens objectAtIndex:i];
    if (static_cast<uint32_t>(getScreenNumber(screen)) == displayNumber)
      return screen;
  }
  return nil;
}

}  // namespace ui
