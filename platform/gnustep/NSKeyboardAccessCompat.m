#import "NSKeyboardAccessCompat.h"

static BOOL tqFullKeyboardAccess = NO;

void TqSetFullKeyboardAccessForTests(BOOL enabled) {
  tqFullKeyboardAccess = enabled;
}

@implementation NSApplication (TqKeyboardAccessCompat)

- (BOOL)isFullKeyboardAccessEnabled {
  return tqFullKeyboardAccess;
}

@end
