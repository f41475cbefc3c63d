// -[NSMenu font], which GNUstep's NSMenu lacks: its items are drawn in the
// menu font, which is what it answers.
#pragma once

#import <AppKit/NSFont.h>
#import <AppKit/NSMenu.h>

@interface NSMenu (TqMenuFontCompat)
// [NSFont menuFontOfSize:0].
- (NSFont*)font;
@end
