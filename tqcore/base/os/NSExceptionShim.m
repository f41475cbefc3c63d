// The only place NSExceptions are caught: plain Objective-C, where @catch
// works with the GCC runtime.
#include "tqcore/base/os/NSExceptionShimC.h"

#import <Foundation/NSException.h>
#import <Foundation/NSString.h>

#include <string.h>

static void copyText(NSString* text, char* out, size_t size) {
  if (!size)
    return;
  const char* utf8 = text ? [text UTF8String] : NULL;
  if (!utf8)
    utf8 = "";
  size_t n = strlen(utf8);
  if (n >= size)
    n = size - 1;
  memcpy(out, utf8, n);
  out[n] = 0;
}

int tqCallCatchingNSException(void (*fn)(void*), void* context, char* name, size_t nameSize,
                              char* reason, size_t reasonSize) {
  @try {
    fn(context);
  } @catch (NSException* e) {
    copyText([e name], name, nameSize);
    copyText([e reason], reason, reasonSize);
    return 1;
  }
  return 0;
}
