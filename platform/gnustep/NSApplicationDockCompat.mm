// The activation policy and dock tile categories of NSApplication.
#include "gnustep/NSApplicationDockCompat.h"

namespace {

NSApplicationActivationPolicy storedPolicy = NSApplicationActivationPolicyRegular;
NSDockTile* sharedDockTile = nil;

}  // namespace

@implementation NSApplication (TqActivationPolicy)

- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy {
  if (policy != NSApplicationActivationPolicyRegular &&
      policy != NSApplicationActivationPolicyAccessory &&
      policy != NSApplicationActivationPolicyProhibited)
    return NO;
  storedPolicy = policy;
  return YES;
}

- (NSApplicationActivationPolicy)activationPolicy {
  return storedPolicy;
}

@end

@implementation NSApplication (TqDockTile)

- (NSDockTile*)dockTile {
  if (!sharedDockTile) {
    // Kept for the process's life, as the application's own.
    sharedDockTile = [[NSDockTile alloc] init];
    [sharedDockTile setOwner:self];
  }
  return sharedDockTile;
}

@end
