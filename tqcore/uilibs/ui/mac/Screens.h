// Screens and window placement: bringing the application and a window to
// the front, placing a window by its top-left corner in top-down screen
// coordinates (origin at the main display's top-left corner, y growing
// downwards), the backing scale factor and the display numbers of screens.
// Objective-C++ only.
#pragma once

#import <AppKit/NSScreen.h>
#import <AppKit/NSWindow.h>

#include <cstdint>

namespace ui {

// Activates the application (ignoring other applications), then makes
// window key and orders it front.
void bringWindowToFront(NSWindow* window);
// Activates the application, ignoring other applications.
void activateApp();

// Moves window so that its top-left corner is at (x, y) in top-down screen
// coordinates. With a screen the corner is first kept inside the screen's
// visible frame: a window wider than it ends at its left edge, one taller
// at its top; one placed below it moves up until its bottom edge is the
// visible frame's.
void placeWindowTopLeft(NSWindow* window, int x, int y, NSScreen* screen);

// The backing scale factor of the first screen, read once and kept for the
// run (1 under X11), unless a test override is set.
int getBackingScaleFactor();
// For tests: getBackingScaleFactor answers scale from now on (0 ends the
// override). Returns the previous override, 0 when there was none.
int setBackingScaleFactorOverride(int scale);

// The display number of screen: its device description's "NSScreenNumber".
long getScreenNumber(NSScreen* screen);
// The screen among NSScreen's screens whose display number, as an unsigned
// 32-bit value, is displayNumber; nil when there is none.
NSScreen* getScreenByNumber(uint32_t displayNumber);

}  // namespace ui
