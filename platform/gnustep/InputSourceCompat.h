// The input sources a text field cell allows, which GNUstep's
// NSTextFieldCell does not know of.
#pragma once

#import <AppKit/NSTextFieldCell.h>
#import <Foundation/NSArray.h>

@interface NSTextFieldCell (TqInputSourceLocales)
// Accepted and ignored: GNUstep's fields take input from whatever the X
// server's keyboard sends, which is what nil (every input source allowed)
// asks for; no other list can be honoured here.
- (void)setAllowedInputSourceLocales:(NSArray*)locales;
@end
