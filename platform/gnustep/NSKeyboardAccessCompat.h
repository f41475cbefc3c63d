// Whether full keyboard access (Tab reaches every control) is on, which
// GNUstep has no setting for: NO, or YES while a test turns it on.
#pragma once

#import <AppKit/NSApplication.h>

@interface NSApplication (TqKeyboardAccessCompat)
// NO unless TqSetFullKeyboardAccessForTests(YES) was called.
- (BOOL)isFullKeyboardAccessEnabled;
@end

#ifdef __cplusplus
extern "C" {
#endif
// Sets the answer of isFullKeyboardAccessEnabled, for tests.
void TqSetFullKeyboardAccessForTests(BOOL enabled);
#ifdef __cplusplus
}
#endif
