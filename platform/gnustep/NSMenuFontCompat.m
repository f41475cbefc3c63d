#import "NSMenuFontCompat.h"

@implementation NSMenu (TqMenuFontCompat)

- (NSFont*)font {
  return [NSFont menuFontOfSize:0];
}

@end
