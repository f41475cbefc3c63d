#include "tqcore/uilibs/ui/mac/BackingScale.h"

#import <AppKit/NSScreen.h>
#import <Foundation/NSArray.h>

#include "gnustep/AppKitCompat.h"

namespace ui {

namespace {
int forcedFactor = 0;
}  // namespace

int getBackingScaleFactor() {
  if (forcedFactor) return forcedFactor;
  NSArray* screens = [NSScreen screens];
  if ([screens count] == 0) return 1;
  int factor = static_cast<int>([[screens objectAtIndex:0] backingScaleFactor]);
  return factor > 0 ? factor : 1;
}

void setBackingScaleFactorOverride(int factor) { forcedFactor = factor; }

}  // namespace ui
