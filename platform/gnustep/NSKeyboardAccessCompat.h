// The application calls of AppKit around the keyboard and the Dock that
// GNUstep lacks: whether full keyboard access (Tab reaches every control) is
// on, which GNUstep has no setting for (NO, or YES while a test turns it
// on), and the Dock tile, of which there is none here (nil, so that badge
// changes go nowhere).
#pragma once

#import <AppKit/NSApplication.h>

@class NSDockTile;

@interface NSApplication (TqKeyboardAccessCompat)
// NO unless TqSetFullKeyboardAccessForTests(YES) was called.
- (BOOL)isFullKeyboardAccessEnabled;
// nil: there is no Dock.
- (NSDockTile*)dockTile;
@end

#ifdef __cplusplus
extern "C" {
#endif
// Sets the answer of isFullKeyboardAccessEnabled, for tests.
void TqSetFullKeyboardAccessForTests(BOOL enabled);
#ifdef __cplusplus
}
#endif
