// The system colours of AppKit that GNUstep lacks: the placeholder text
// colour (GNUstep's disabled control text colour, the grey it draws
// disabled labels in) and the link colour (one calibrated blue, the same in
// both appearances).
#pragma once

#import <AppKit/NSColor.h>

@interface NSColor (TqColorCompat)
// +[NSColor disabledControlTextColor].
+ (NSColor*)placeholderTextColor;
// Calibrated RGB 0, 104, 218 (of 255), alpha 1.
+ (NSColor*)linkColor;
@end

