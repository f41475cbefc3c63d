// CoreGraphics' display calls over GNUstep's screens: the main display and
// its bounds in top-down global coordinates (origin at the top-left corner
// of the main display, y growing downwards), and CGSizeZero. The shared
// application (the display connection) must exist before a call; without
// a screen CGMainDisplayID answers 0 and CGDisplayBounds an empty rect.
#pragma once

#import <Foundation/NSGeometry.h>

#include <stdint.h>

typedef NSPoint CGPoint;
typedef NSSize CGSize;
typedef NSRect CGRect;
typedef uint32_t CGDirectDisplayID;

#ifdef __cplusplus
extern "C" {
#endif

// The size (0, 0).
extern const CGSize CGSizeZero;

// The number of the first screen of NSScreen's screens: its X11 screen
// number ("NSScreenNumber" of its device description) plus 1, so that 0
// means no display as on the Mac.
CGDirectDisplayID CGMainDisplayID(void);

// The bounds of the screen with that number in top-down global
// coordinates: the main display's are (0, 0, its width, its height), 1024
// by 768 in the test display. An unknown number gives (0, 0, 0, 0).
CGRect CGDisplayBounds(CGDirectDisplayID display);

#ifdef __cplusplus
}
#endif
