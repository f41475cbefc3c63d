// The display calls over NSScreen.
#include "gnustep/CGDisplay.h"

#import <AppKit/NSScreen.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSValue.h>

const CGSize CGSizeZero = {0, 0};

namespace {

// The number by which the display calls name a screen: its X11 screen
// number ("NSScreenNumber", from 0) plus 1, or its place in the list plus 1
// without one, so that 0 stays "no display", as on the Mac.
CGDirectDisplayID displayId(NSScreen* screen, NSUInteger index) {
  id number = [[screen deviceDescription] objectForKey:@"NSScreenNumber"];
  if ([number respondsToSelector:@selector(unsignedIntValue)])
    return [number unsignedIntValue] + 1;
  return CGDirectDisplayID(index) + 1;
}

}  // namespace

CGDirectDisplayID CGMainDisplayID(void) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSArray* screens = [NSScreen screens];
  CGDirectDisplayID first = [screens count] ? displayId([screens objectAtIndex:0], 0) : 0;
  [pool release];
  return first;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  CGRect bounds = NSMakeRect(0, 0, 0, 0);
  NSArray* screens = [NSScreen screens];
  if ([screens count]) {
    // AppKit's screen frames are bottom-up from the first screen's bottom
    // edge; the display calls count from its top edge down.
    CGFloat mainHeight = NSHeight([[screens objectAtIndex:0] frame]);
    for (NSUInteger i = 0; i < [screens count]; ++i) {
      NSScreen* screen = [screens objectAtIndex:i];
      if (displayId(screen, i) != display)
        continue;
      NSRect frame = [screen frame];
      bounds = NSMakeRect(NSMinX(frame), mainHeight - NSMaxY(frame), NSWidth(frame),
                          NSHeight(frame));
      break;
    }
  }
  [pool release];
  return bounds;
}
