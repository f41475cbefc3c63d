// A flipped view that counts the mouse-downs reaching it, for tests that
// check where a click went (or that it was swallowed). It takes the first
// mouse, so a click on an inactive window counts too. Objective-C++: one
// Name_test.mm file per program includes it.
#pragma once

#include "tqcore/uilibs/ui/mac/FlippedViews.h"

@interface ClickCountingView : NSViewFlipped {
@public
  int downs;
}
@end

@implementation ClickCountingView
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
  (void)event;
  return YES;
}
- (void)mouseDown:(NSEvent*)event {
  (void)event;
  downs++;
}
@end
