// What a program on GNUstep does before and around its shared application:
// the defaults GNUstep's AppKit reads as it starts, and an uncaught
// NSException that ends the program instead of opening GNUstep's modal
// panel, which would wait for a click no one gives. The application loop
// calls it, and so does testsupport/GuiApp.h.
#pragma once

#import <AppKit/NSApplication.h>

#ifdef __cplusplus
extern "C" {
#endif

// Call once before the first sharedApplication; a second call does
// nothing. Registers (registerDefaults:, so that the command line and the
// user's defaults still win, and no argument is needed that the program's
// own command line would reject):
//   GSX11HandlesWindowDecorations NO  windows draw their own title bars
//   GSSuppressAppIcon YES             no application icon window
//   NSFontSize 13                     the Mac's system font size
void TqPrepareApplication(void);

// Call right after the first sharedApplication, which installs AppKit's
// own handler (the panel): from then on an uncaught NSException prints
// "Uncaught exception <name>: <reason>" on standard error and ends the
// program at once with status 70.
void TqEndProgramOnUncaughtException(void);

// Both around the class's sharedApplication: prepares, makes the shared
// application (an instance of appClass, a subclass of NSApplication or it),
// installs the handler and the radio button and check box images
// (ToggleImageCompat.h); answers NSApp.
//   NSApplication* app = TqSharedApplication([AppLoopAppOC class]);
NSApplication* TqSharedApplication(Class appClass);

// Finishes launching the shared application (finishLaunching, as its first
// run does) unless it has been launched: until then it is not active and
// its windows get none of the display's input. Marks it launched, so that
// a later run does not finish launching again. For a window shown before
// any run, such as the last-resort error box. Needs NSApp.
void TqFinishLaunchingOnce(void);

// The status with which an uncaught NSException ends the program.
enum { kTqUncaughtExceptionStatus = 70 };

#ifdef __cplusplus
}
#endif
