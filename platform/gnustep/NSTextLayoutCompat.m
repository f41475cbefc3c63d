#import <AppKit/NSFont.h>

#import "NSTextLayoutCompat.h"

@implementation NSLayoutManager (TqTextLayoutCompat)

- (void)setTypesetterBehavior:(NSTypesetterBehavior)behavior {
  (void)behavior;
}

- (NSTypesetterBehavior)typesetterBehavior {
  return NSTypesetterLatestBehavior;
}

- (CGFloat)defaultLineHeightForFont:(NSFont*)font {
  return font ? [font defaultLineHeightForFont] : 0;
}

@end
