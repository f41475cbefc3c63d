// The shared application of a test program that opens windows: made once,
// as the program's own start-up makes it on GNUstep (TqSharedApplication:
// no window decorations from the X11 window manager, no application icon
// window, the Mac's 13-point system font, an uncaught NSException ends the
// program with status 70), and finished launching as the application loop
// would, so that it is active and its key window gets the display's key
// input. Objective-C++: include it from Name_test.mm files of libraries
// whose tests run in a display (DISPLAY_TESTS).
#pragma once

#import <AppKit/NSApplication.h>

#include "gnustep/AppStartup.h"
#include "tqcore/base/os/AutoreleasePool.h"

namespace testsupport {

inline NSApplication* sharedTestApp() {
  if (NSApp)
    return NSApp;
  os::AutoreleasePool pool;
  NSApplication* app = TqSharedApplication([NSApplication class]);
  [app finishLaunching];
  return app;
}

}  // namespace testsupport
