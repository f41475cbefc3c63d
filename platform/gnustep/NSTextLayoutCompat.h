// Text layout calls of AppKit that GNUstep's NSLayoutManager lacks: the
// typesetter behaviour (GNUstep has one typesetter, so setting it does
// nothing) and the default line height of a font.
#pragma once

#import <AppKit/NSLayoutManager.h>

@class NSFont;

typedef NSInteger NSTypesetterBehavior;
enum {
  NSTypesetterLatestBehavior = -1,
  NSTypesetterOriginalBehavior = 0,
  NSTypesetterBehavior_10_2_WithCompatibility = 1,
  NSTypesetterBehavior_10_2 = 2,
  NSTypesetterBehavior_10_3 = 3,
  NSTypesetterBehavior_10_4 = 4
};

@interface NSLayoutManager (TqTextLayoutCompat)
// Does nothing: GNUstep lays out with its one typesetter.
- (void)setTypesetterBehavior:(NSTypesetterBehavior)behavior;
// Always NSTypesetterLatestBehavior.
- (NSTypesetterBehavior)typesetterBehavior;
// -[NSFont defaultLineHeightForFont] of font; 0 for nil.
- (CGFloat)defaultLineHeightForFont:(NSFont*)font;
@end
