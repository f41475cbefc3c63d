#include "tqcore/uilibs/ui/mac/FlippedViews.h"

@implementation NSViewFlipped
- (BOOL)isFlipped {
  return YES;
}
@end

@implementation NSControlFlipped
- (BOOL)isFlipped {
  return YES;
}
@end

@implementation NSTabViewFlipped
- (BOOL)isFlipped {
  return YES;
}
@end

@implementation NSBoxFlipped
- (BOOL)isFlipped {
  return YES;
}
@end
