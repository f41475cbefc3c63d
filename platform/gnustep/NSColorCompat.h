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

// Does nothing; a program that calls it links the colours above even from a
// static library, where an object file that only adds methods to a class
// would be left out (nothing refers to it by name).
#ifdef __cplusplus
extern "C"
#endif
void TqLinkColorCompat(void);
