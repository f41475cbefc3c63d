#import "NSColorCompat.h"

@implementation NSColor (TqColorCompat)

+ (NSColor*)placeholderTextColor {
  return [NSColor disabledControlTextColor];
}

+ (NSColor*)linkColor {
  return [NSColor colorWithCalibratedRed:0.0 green:104 / 255.0 blue:218 / 255.0 alpha:1.0];
}

@end
