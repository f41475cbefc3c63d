// The defaults and the uncaught-exception handler of a program on GNUstep.
#include "gnustep/AppStartup.h"

#include "gnustep/ToggleImageCompat.h"

#import <AppKit/NSApplication.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSException.h>
#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include <stdio.h>
#include <unistd.h>

namespace {

bool prepared = false;

const char* utf8(NSString* text) {
  const char* out = text ? [text UTF8String] : nullptr;
  return out ? out : "";
}

// Without it GNUstep's AppKit shows the exception in a modal panel and
// waits there. _exit: no destructor or atexit handler runs in a program
// whose state the exception has left unknown.
void endOnUncaughtException(NSException* exception) {
  fprintf(stderr, "Uncaught exception %s: %s\n", utf8([exception name]),
          utf8([exception reason]));
  fflush(stderr);
  _exit(kTqUncaughtExceptionStatus);
}

}  // namespace

void TqPrepareApplication(void) {
  if (prepared)
    return;
  prepared = true;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  [[NSUserDefaults standardUserDefaults]
      registerDefaults:[NSDictionary dictionaryWithObjectsAndKeys:
                                         @"NO", @"GSX11HandlesWindowDecorations",
                                         @"YES", @"GSSuppressAppIcon",
                                         @"13", @"NSFontSize", nil]];
  [pool release];
}

void TqEndProgramOnUncaughtException(void) {
  NSSetUncaughtExceptionHandler(endOnUncaughtException);
}

// GNUstep's run finishes launching only while _app_is_launched is NO, and
// sets it; finishLaunching itself leaves it alone.
@interface NSApplication (TqLaunching)
- (BOOL)tqMarkLaunched;
@end

@implementation NSApplication (TqLaunching)
- (BOOL)tqMarkLaunched {
  BOOL was = _app_is_launched;
  _app_is_launched = YES;
  return was;
}
@end

void TqFinishLaunchingOnce(void) {
  if (![NSApp tqMarkLaunched])
    [NSApp finishLaunching];
}

NSApplication* TqSharedApplication(Class appClass) {
  TqPrepareApplication();
  NSApplication* app = [appClass sharedApplication];
  TqEndProgramOnUncaughtException();
  TqInstallToggleImages();
  return app;
}
