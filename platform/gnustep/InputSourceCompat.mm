// The input-source category of NSTextFieldCell.
#include "gnustep/InputSourceCompat.h"

@implementation NSTextFieldCell (TqInputSourceLocales)

- (void)setAllowedInputSourceLocales:(NSArray*)locales {
  (void)locales;
}

@end
