// The shared application of a test program that opens windows: made once,
// with the defaults the program's own start-up registers on GNUstep (no
// window decorations from the X11 window manager, no application icon
// window, the Mac's 13-point system font). Objective-C++: include it from
// Name_test.mm files of libraries whose tests run in a display
// (DISPLAY_TESTS).
#pragma once

#import <AppKit/NSApplication.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSUserDefaults.h>

#include "tqcore/base/os/AutoreleasePool.h"

namespace testsupport {

inline NSApplication* sharedTestApp() {
  if (NSApp)
    return NSApp;
  os::AutoreleasePool pool;
  [[NSUserDefaults standardUserDefaults]
      registerDefaults:[NSDictionary dictionaryWithObjectsAndKeys:
                                         @"NO", @"GSX11HandlesWindowDecorations",
                                         @"YES", @"GSSuppressAppIcon",
                                         @"13", @"NSFontSize", nil]];
  return [NSApplication sharedApplication];
}

}  // namespace testsupport
